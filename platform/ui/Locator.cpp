#include "platform/ui/Locator.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "platform/objsys/ocl/OclText.h"

namespace uikit {

namespace {

const char* const kCaptions[] = {"Начинается с...", "...содержится...", "Полностью совпадает", "SQL Like"};

}  // namespace

QString LocatorExpression(const QString& attribute, const QString& value, TqvLocatorMethod method) {
  if (value.isEmpty()) return QString();
  switch (method) {
    case lmBeginFrom:
      return QStringLiteral("->select(%1.subString(1,%2).toUpper=%3)")
          .arg(attribute)
          .arg(value.size())
          .arg(bo::ocl::stringLiteral(value.toUpper()));
    case lmContain:
      // The typed text is looked for as it is, not read as a pattern.
      return QStringLiteral("->select(%1.regExpMatch(%2))")
          .arg(attribute, bo::ocl::stringLiteral(bo::ocl::escapeRegExp(value)));
    case lmFullHit:
      return QStringLiteral("->select(%1.toUpper=%2)")
          .arg(attribute, bo::ocl::stringLiteral(value.toUpper()));
    case lmSQLLike:
      return QStringLiteral("->select(%1.sqlLikeCaseInsensitive(%2))")
          .arg(attribute, bo::ocl::stringLiteral(value));
  }
  return QString();
}

TqvLocator::TqvLocator(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("qvLocator"));
  setFrameShape(QFrame::NoFrame);
  setFixedHeight(24);
  setMinimumWidth(235);
  const QString hint = QStringLiteral("Условие фильтра");
  cbMethod_ = new QComboBox(this);
  cbMethod_->setObjectName(QStringLiteral("cbMethod"));
  for (const char* caption : kCaptions) cbMethod_->addItem(QString::fromUtf8(caption));
  cbMethod_->setCurrentIndex(lmContain);
  cbMethod_->setToolTip(hint);
  edValue_ = new QLineEdit(this);
  edValue_->setObjectName(QStringLiteral("edValue"));
  edValue_->setToolTip(hint);
  acSearch_ =
      new QAction(QIcon::fromTheme(QStringLiteral("edit-find")), QStringLiteral("Применить фильтр"), this);
  acSearch_->setObjectName(QStringLiteral("ActionSearch"));
  acSearch_->setToolTip(acSearch_->text());
  acSearch_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  acSearch_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  acSearch_->setEnabled(false);
  addAction(acSearch_);
  btSearch_ = new QToolButton(this);
  btSearch_->setObjectName(QStringLiteral("btSearch"));
  btSearch_->setDefaultAction(acSearch_);
  btSearch_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  btSearch_->setFixedSize(20, 20);
  setTabOrder(cbMethod_, edValue_);
  setTabOrder(edValue_, btSearch_);
  for (QWidget* w :
       {static_cast<QWidget*>(cbMethod_), static_cast<QWidget*>(edValue_), static_cast<QWidget*>(btSearch_)})
    w->installEventFilter(this);

  connect(cbMethod_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    method_ = TqvLocatorMethod(index);
    edValue_->setFocus();
    emit methodChanged();
  });
  connect(edValue_, &QLineEdit::textChanged, this, [this] {
    acSearch_->setEnabled(!Value().isEmpty());
    emit valueChanged();
  });
  connect(acSearch_, &QAction::triggered, this, &TqvLocator::search);
  layoutParts();
}

void TqvLocator::SetMethod(TqvLocatorMethod method) {
  if (method == method_) return;
  method_ = method;
  cbMethod_->setCurrentIndex(method);
}

QString TqvLocator::Value() const { return edValue_->text().trimmed(); }

void TqvLocator::SetValue(const QString& value) { edValue_->setText(value); }

QString TqvLocator::GetExpression() const { return LocatorExpression(attribute_, Value(), method_); }

void TqvLocator::SetLocalize(const std::function<void(QString&)>& localize) {
  if (!localize) return;
  for (int i = 0; i < cbMethod_->count(); ++i) {
    QString text = cbMethod_->itemText(i);
    localize(text);
    cbMethod_->setItemText(i, text);
  }
}

void TqvLocator::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  layoutParts();
}

void TqvLocator::layoutParts() {
  cbMethod_->setGeometry(2, 0, 145, 22);
  btSearch_->move(width() - btSearch_->width() - 1, 1);
  edValue_->setGeometry(148, 1, qMax(20, width() - btSearch_->width() - 145 - 6), 21);
}

void TqvLocator::requestSearch() {
  if (!Value().isEmpty()) emit search();
}

bool TqvLocator::eventFilter(QObject* watched, QEvent* event) {
  // Ctrl+S in any part applies, but only with a value: the action itself is
  // disabled then and would not fire. Enter applies what is typed, an empty
  // value too (the whole list again), and stops here, so a dialog around the
  // bar never takes it for its OK.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_S && key->modifiers() == Qt::ControlModifier) {
      requestSearch();
      return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      emit search();
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace uikit

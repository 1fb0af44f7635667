/*
 * Shows the state of the catalogue as a form of label and value rows: whether it is open, where
 * its database is, its structure version, the mode and the number of stored objects per class. The
 * constructor builds the frame once and refresh() fills the form, replacing all rows on each call.
 * The counts come from SQL on the mapped tables, so no objects are loaded for them. rowText()
 * reads a value back by its label, and closing the window is announced by the closed() signal.
 */
#include "main_window/CatalogueStateWindow.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "catalogue/BoldDataModule.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace mainwindow {

namespace {

// Rows counted straight in the database: opening the window loads nothing.
int storedCount(const bo::ClassInfo& cls) {
  bo::PersistenceMapper* mapper = catalogue::CatalogueMapper();
  if (!mapper) return 0;
  int total = 0;
  // A class may be stored as several concrete classes, each with its own table, so their counts
  // are added up. A class without a table or a query that fails adds nothing.
  for (const bo::ClassInfo* c : cls.concreteClasses()) {
    const bo::TableMap* t = mapper->tableOf(*c);
    if (!t) continue;
    QSqlQuery q(mapper->database());
    if (q.exec("SELECT COUNT(*) FROM " + t->table) && q.next()) total += q.value(0).toInt();
  }
  return total;
}

// Holds the function and not its result, so the class information is fetched when a row is counted
// and not while static objects are being initialised.
struct Counted {
  const char* label;
  const bo::ClassInfo& (*cls)();
};

const Counted kCounted[] = {
    {"Группы материалов", &TMaterialGroup::staticClassInfo},
    {"Материалы", &TMaterial::staticClassInfo},
    {"Стандарты на материалы", &TGOST_Mat::staticClassInfo},
    {"Сортаменты", &TSortament::staticClassInfo},
    {"Стандарты на сортаменты", &TGOST_SORT::staticClassInfo},
    {"Типоразмеры", &TTypoSizeValue::staticClassInfo},
    {"Экземпляры сортамента", &TSortamentEx::staticClassInfo},
    {"Свойства", &TPropDef::staticClassInfo},
    {"Значения свойств", &TPropValue::staticClassInfo},
};

}  // namespace

CatalogueStateWindow::CatalogueStateWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QString::fromUtf8(core::rs::ApplicationTitle));
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(QStringLiteral("Справочник материалов и сортаментов"), this);
  QFont f = heading->font();
  f.setPointSizeF(f.pointSizeF() * 1.4);
  f.setBold(true);
  heading->setFont(f);
  layout->addWidget(heading);
  form_ = new QFormLayout();
  layout->addLayout(form_);
  layout->addStretch(1);
  // The rows must exist before the resize below, which takes the height from the size hint.
  refresh();
  resize(520, sizeHint().height());
}

// Can be called again at any time: the old rows are removed first, so none appear twice.
// removeRow() also deletes the labels, so no pointer to one may be kept across a call.
void CatalogueStateWindow::refresh() {
  while (form_->rowCount() > 0) form_->removeRow(0);
  auto row = [this](const QString& label, const QString& value) {
    auto* l = new QLabel(value, this);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form_->addRow(label + ":", l);
  };
  catalogue::TBoldDataModule* dm = catalogue::BoldDataModule();
  const bool open = catalogue::SystemOpened();
  row(QStringLiteral("Состояние"),
      open ? QStringLiteral("справочник открыт") : QStringLiteral("справочник закрыт"));
  row(QStringLiteral("Псевдоним базы данных"), dm ? dm->Alias : QString());
  const QSqlDatabase db = catalogue::CatalogueDatabase();
  row(QStringLiteral("База данных"), db.isValid() ? db.driverName() + "  " + db.databaseName() : QString());
  TVersion* v = catalogue::CurrentVersion();
  row(QStringLiteral("Версия структуры"),
      v ? QStringLiteral("%1.%2").arg(v->Get_Num()).arg(v->Get_SubNum()) : QString());
  row(QStringLiteral("Режим"),
      catalogue::AutomationMode() ? QStringLiteral("автоматизация") : QStringLiteral("пользователь"));
  // With the catalogue closed the rows still appear, but with 0 and without any query.
  for (const Counted& c : kCounted)
    row(QString::fromUtf8(c.label), QString::number(open ? storedCount(c.cls()) : 0));
}

// Takes the label without the colon that refresh() adds. An unknown label gives an empty string,
// just like a row whose value is empty.
QString CatalogueStateWindow::rowText(const QString& label) const {
  for (int i = 0; i < form_->rowCount(); ++i) {
    auto* l = qobject_cast<QLabel*>(form_->itemAt(i, QFormLayout::LabelRole)->widget());
    auto* v = qobject_cast<QLabel*>(form_->itemAt(i, QFormLayout::FieldRole)->widget());
    if (l && v && l->text() == label + ":") return v->text();
  }
  return QString();
}

void CatalogueStateWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  emit closed();
}

}  // namespace mainwindow

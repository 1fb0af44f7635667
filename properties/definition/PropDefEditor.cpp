/*
 * Builds and runs the modal editor for a property definition, leaving values and rules to
 * PropDefEditorLogic. The constructor creates the controls, fillControls() loads them from the
 * logic and adds the entity tree and enumeration panel, and collectControls() hands the code and
 * the deletion flag back. In between, handlers write each change to the logic and call refresh(),
 * which takes the enabled states and the hint from it. Changing the type or the measured flag by
 * hand also calls ArrangePanels(), since both decide what stands on the right and how wide the
 * form is.
 */
#include "properties/definition/PropDefEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "catalogue/Session.h"
#include "catalogue/TextLimits.h"
#include "core/widgets/WindowHelpers.h"
#include "editors/units/UnitTrees.h"
#include "model/MaterialClasses_classes.h"
#include "properties/enums/EnumsPanel.h"

namespace properties {

namespace {
constexpr int kHelpContext = 26;
constexpr int kLeftWidth = 308;
constexpr int kNarrowWidth = 312;
constexpr int kWideMinimum = 628;
constexpr int kNameCharacters = 52;
}  // namespace

// The base class takes over the logic. propLogic() casts it back without a check, which holds
// because this parameter admits no other kind of logic.
TfrmPropDefEditor::TfrmPropDefEditor(std::unique_ptr<PropDefEditorLogic> logic, QWidget* parent)
    : editors::EditorDialog(std::move(logic), QStringLiteral("frmPropDefEditor"), kHelpContext, parent) {
  edCode_ = new QLineEdit(mainPage());
  edCode_->setObjectName(QStringLiteral("edCode"));
  // The typing limit is taken from the catalogue's stored length for the code, so the two cannot
  // drift apart.
  core::LimitEditLength(edCode_, catalogue::StoredTextLength(u"PropDefAbs", u"Code"));
  auto* codeLabel = new QLabel(QStringLiteral("Код"), mainPage());
  codeLabel->setBuddy(edCode_);
  mainForm()->addRow(codeLabel, edCode_);
  cbForbid_ = new QCheckBox(QStringLiteral("Запретить удаление"), mainPage());
  cbForbid_->setObjectName(QStringLiteral("cbForbidDelete"));
  mainForm()->addRow(cbForbid_);
  // The name shows some fifty characters in the program's font, also beside the tree.
  nameEdit()->setMinimumWidth(nameEdit()->fontMetrics().averageCharWidth() * kNameCharacters);
  buildTypeGroup();
  buildRightPanel();
  // Tab goes down the main page as it reads: the base made its fields first.
  QWidget* previous = nameEdit();
  // The radios and the measured box are created by buildTypeGroup(), so this chain can only be set
  // up after it.
  for (QWidget* next : std::initializer_list<QWidget*>{edCode_, cbForbid_, radios_[0], radios_[1], radios_[2],
                                                       radios_[3], radios_[4], cbMeasured_}) {
    setTabOrder(previous, next);
    previous = next;
  }
  connect(edCode_, &QLineEdit::textChanged, this, [this](const QString& text) {
    propLogic().setCode(text);
    refresh();
  });
  // The watch is on the application and hears focus changes in all its windows;
  // checkCodeAfterLeaving() picks out those that leave the code field.
  codeFocusWatch_ =
      connect(qApp, &QApplication::focusChanged, this, &TfrmPropDefEditor::checkCodeAfterLeaving);
}

void TfrmPropDefEditor::buildTypeGroup() {
  gbType_ = new QGroupBox(QStringLiteral("Тип свойства"), mainPage());
  gbType_->setObjectName(QStringLiteral("gbType"));
  auto* box = new QVBoxLayout(gbType_);
  // The order must follow the values of TypeRadio: fillControls(), typeClicked() and radio()
  // convert between the index and the enumeration by a cast.
  const char* names[] = {"rbNumber", "rbEnum", "rbDesignation", "rbText", "rbBoolean"};
  const QString texts[] = {QStringLiteral("Чис&ловое"), QStringLiteral("Пере&числимое"),
                           QStringLiteral("Для о&бозначений"), QStringLiteral("Т&екст"),
                           QStringLiteral("Ло&гическое")};
  for (int i = 0; i < 5; ++i) {
    radios_[i] = new QRadioButton(texts[i], gbType_);
    radios_[i]->setObjectName(QString::fromLatin1(names[i]));
    box->addWidget(radios_[i]);
    // clicked is emitted for the user's action but not for setChecked(), so fillControls() and
    // refresh() can set the buttons without running the handlers. The measured box relies on the
    // same.
    connect(radios_[i], &QRadioButton::clicked, this, &TfrmPropDefEditor::typeClicked);
  }
  cbMeasured_ = new QCheckBox(QStringLiteral("Из&меряемое"), gbType_);
  cbMeasured_->setObjectName(QStringLiteral("cbMeasured"));
  box->addWidget(cbMeasured_);
  connect(cbMeasured_, &QCheckBox::clicked, this, [this](bool on) {
    propLogic().setMeasured(on);
    ArrangePanels();
    refresh();
  });
  mainForm()->addRow(gbType_);
  lbHint_ = new QLabel(mainPage());
  lbHint_->setObjectName(QStringLiteral("lbBindingHint"));
  lbHint_->setWordWrap(true);
  lbHint_->setStyleSheet(QStringLiteral("color: #b00000;"));
  mainForm()->addRow(lbHint_);
}

void TfrmPropDefEditor::buildRightPanel() {
  pnRight_ = new QWidget(this);
  pnRight_->setObjectName(QStringLiteral("pnRight"));
  auto* right = new QVBoxLayout(pnRight_);
  right->setContentsMargins(0, 0, 0, 0);
  pnEntity_ = new QWidget(pnRight_);
  pnEntity_->setObjectName(QStringLiteral("pnEntity"));
  pnEnums_ = new QWidget(pnRight_);
  pnEnums_->setObjectName(QStringLiteral("pnEnums"));
  // Both panels get the same stretch and share one place; ArrangePanels() decides which of them is
  // visible.
  right->addWidget(pnEntity_, 1);
  right->addWidget(pnEnums_, 1);
  // The pages and the right-hand panel side by side above the buttons.
  auto* top = static_cast<QBoxLayout*>(layout());
  // The pages move from the dialog's own layout into the new row, so they are taken out of the old
  // one first.
  top->removeWidget(pages());
  auto* row = new QHBoxLayout();
  row->addWidget(pages());
  row->addWidget(pnRight_, 1);
  top->insertLayout(0, row, 1);
}

void TfrmPropDefEditor::fillControls() {
  PropDefEditorLogic& l = propLogic();
  {
    // Without the blocker, loading the code would emit textChanged and run refresh() before the
    // remaining controls are filled.
    const QSignalBlocker block(edCode_);
    edCode_->setText(l.code());
  }
  core::SetEditEnabled(edCode_, l.editsEnabled());
  cbForbid_->setVisible(l.forbidDeletionVisible());
  cbForbid_->setChecked(l.forbidDeletion());
  cbForbid_->setEnabled(!l.infoMode());
  radios_[int(l.radio())]->setChecked(true);
  cbMeasured_->setChecked(l.measured());
  TPropDefAbs* def = l.definition();
  entity_ = editors::CreateEntityPanel(
      l.context(), l.mode(), l.boundEntity(), pnEntity_, [this](editors::TfrmTVEntity* panel) {
        // Choosing an entity for a number that is not yet measured turns the flag on, and
        // refresh() then ticks the box. For the other types the flag is left alone.
        propLogic().setBoundEntity(panel->GetEntityID());
        if (propLogic().radio() == TypeRadio::Number && !propLogic().measured())
          propLogic().setMeasured(true);
        refresh();
      });
  // A defined size gets no enumeration panel, so enums_ stays null and users of enums() have to
  // allow for that.
  if (!l.definedSize()) {
    enums_ = CreateEnumsPanel(
        l.enumOperations(), true, pnEnums_, true, [this] { return propLogic().createEnumItem(); },
        [this](int code, TOrderedItem* item, int& answer) {
          // The answer is an output of the callback and is filled in for a deletion only: 1 lets
          // it proceed, 0 keeps the item.
          if (code == enDelete) answer = propLogic().enumDeleteAnswer(item);
          refresh();
        });
    enums_->SetItemList(def, QStringLiteral("items"));
  }
  lbHint_->setText(l.bindingHint());
  ArrangePanels();
}

// The code has already reached the logic while it was typed. The deletion box has no handler, so
// its state is picked up here.
void TfrmPropDefEditor::collectControls() {
  propLogic().setCode(edCode_->text());
  propLogic().setForbidDeletion(cbForbid_->isChecked());
}

void TfrmPropDefEditor::typeClicked() {
  for (int i = 0; i < 5; ++i)
    if (radios_[i]->isChecked()) propLogic().selectRadio(TypeRadio(i));
  // selectRadio() may change the measured flag, so the box is read back: choosing the text type
  // clears it, and returning to the number type sets it again if an entity is bound.
  cbMeasured_->setChecked(propLogic().measured());
  ArrangePanels();
  refresh();
}

void TfrmPropDefEditor::ArrangePanels() {
  const PropDefEditorLogic& l = propLogic();
  const bool shown = l.rightPanelVisible();
  pnEntity_->setVisible(l.entityTreeVisible());
  pnEnums_->setVisible(l.enumPanelVisible());
  pnRight_->setVisible(shown);
  if (shown) {
    // The design's widths, or what the font needs where it is larger.
    const int left = qMax(kLeftWidth, pages()->minimumSizeHint().width());
    pages()->setFixedWidth(left);
    setMinimumWidth(kWideMinimum + left - kLeftWidth);
    // The form is widened where necessary, but a width that is already larger is kept.
    resize(qMax(width(), designWidth_ + left - kLeftWidth), height());
  } else {
    // Lifts the fixed width set by the other branch. This comes before minimumSizeHint(), which
    // would otherwise still count that width.
    pages()->setMinimumWidth(0);
    pages()->setMaximumWidth(QWIDGETSIZE_MAX);
    const int narrow = qMax(kNarrowWidth, minimumSizeHint().width());
    setMinimumWidth(narrow);
    resize(narrow, height());
  }
}

void TfrmPropDefEditor::refresh() {
  editors::EditorDialog::refresh();
  const PropDefEditorLogic& l = propLogic();
  // The flag can change without a click on the box, for instance when an entity is chosen in the
  // tree.
  cbMeasured_->setChecked(l.measured());
  cbMeasured_->setEnabled(l.measuredEnabled());
  for (QRadioButton* r : radios_) r->setEnabled(l.typeEnabled());
  gbType_->setEnabled(!l.infoMode());
  lbHint_->setVisible(l.bindingHintVisible());
}

void TfrmPropDefEditor::checkCodeAfterLeaving(QWidget* old, QWidget* now) {
  // The code is checked only when focus moves to another control of this window. A null target
  // means no widget of the application has focus, and the exit button must work even with an
  // unfinished code.
  if (old != edCode_ || !isVisible() || !now || now->window() != this || now == exitButton()) return;
  // The check waits until the focus change is complete, and tests its conditions again because the
  // form may have been closed meanwhile. With this dialog as context, the call is dropped if the
  // dialog is destroyed first.
  QTimer::singleShot(0, this, [this] {
    if (!isVisible() || QApplication::focusWidget() == exitButton()) return;
    propLogic().setCode(edCode_->text());
    // True means the code was not accepted, so the user is taken back to the field.
    if (propLogic().leaveCode(false)) {
      activateWindow();
      edCode_->setFocus(Qt::OtherFocusReason);
    }
  });
}

void EditPropDef(int mode, bo::BusinessObject* definition) {
  auto* def = dynamic_cast<TPropDefAbs*>(definition);
  // Null and objects of any other class end here without a window.
  if (!def) return;
  // Opened on the definition alone: the session is its catalogue's.
  TfrmPropDefEditor dialog(
      std::make_unique<PropDefEditorLogic>(mode, def, *catalogue::SessionOf(def).context));
  dialog.fill();
  dialog.run();
}

}  // namespace properties

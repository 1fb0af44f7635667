/*
 * Shows one property value in a modal dialog and passes the user's actions to the logic object it
 * owns. The constructor builds the widgets from the logic's answers. From then on an edit runs
 * check(), which colours the text and gates OK, a unit pick goes through changeUnit(), and OK
 * closes the window only after the logic has written and saved. The widgets hold the typed text,
 * the logic holds the selected unit.
 */
#include "editors/classification/ExternalPropEditorDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "catalogue/Session.h"
#include "core/Messages.h"
#include "core/widgets/Help.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/UiService.h"

namespace editors {

TfrmExternalPropEditor::TfrmExternalPropEditor(std::unique_ptr<ExternalPropEditorLogic> logic,
                                               QWidget* parent)
    : QDialog(parent), logic_(std::move(logic)) {
  setObjectName(QStringLiteral("frmExternalPropEditor"));
  setWindowTitle(QStringLiteral("Редактирование значения"));
  setProperty("helpContext", int(core::help::ExternalPropEditor));
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetDefaultConstraint);
  buildFields();
  buildButtons();
  // Both builders must have run by now: sizeHint() leaves out hidden widgets, and buildFields()
  // has already hidden those that do not suit the value's type.
  resize(420, sizeHint().height());
  // Only the width can change.
  setMinimumWidth(320);
  setFixedHeight(sizeHint().height());
}

TfrmExternalPropEditor::~TfrmExternalPropEditor() = default;

void TfrmExternalPropEditor::buildFields() {
  auto* grid = new QGridLayout();
  lbEPD_ = new QLabel(logic_->fieldLabel(), this);
  edEPD_ = new QLineEdit(logic_->definitionName(), this);
  edEPD_->setObjectName(QStringLiteral("edEPD"));
  edEPD_->setReadOnly(true);
  lbEPD_->setBuddy(edEPD_);
  grid->addWidget(lbEPD_, 0, 0);
  grid->addWidget(edEPD_, 0, 1, 1, 2);
  auto* valueLabel = new QLabel(QStringLiteral("Значение"), this);
  grid->addWidget(valueLabel, 1, 0);
  auto* valueRow = new QHBoxLayout();
  edValue_ = new QLineEdit(logic_->initialText(), this);
  edValue_->setObjectName(QStringLiteral("edValue"));
  cbEnum_ = new QComboBox(this);
  cbEnum_->setObjectName(QStringLiteral("cbEnum"));
  cbEnum_->addItems(logic_->enumTexts());
  // An index of -1 leaves the box empty, which happens when no item has the displayed text.
  cbEnum_->setCurrentIndex(logic_->initialEnumIndex());
  btnClear_ = new QPushButton(QStringLiteral("О&чистить"), this);
  btnClear_->setObjectName(QStringLiteral("btnClear"));
  // With auto-default on, Enter would press this button while it has the focus and clear the value
  // instead of reaching OK.
  btnClear_->setAutoDefault(false);
  cbUnits_ = new QComboBox(this);
  cbUnits_->setObjectName(QStringLiteral("cbUnits"));
  // The box must keep the order of units(), because onUnit() hands its index straight to
  // changeUnit().
  for (const ExternalUnit& unit : logic_->units()) cbUnits_->addItem(unit.designation, unit.id);
  cbUnits_->setCurrentIndex(logic_->unitIndex());
  lbUnits_ = new QLabel(QStringLiteral("Единица измерения"), this);
  valueRow->addWidget(edValue_, 1);
  valueRow->addWidget(cbEnum_, 1);
  valueRow->addWidget(btnClear_);
  valueRow->addWidget(lbUnits_);
  valueRow->addWidget(cbUnits_);
  lbUnits_->setBuddy(cbUnits_);
  grid->addLayout(valueRow, 1, 1, 1, 2);
  static_cast<QVBoxLayout*>(layout())->addLayout(grid);
  const bool enumeration = logic_->type() == 1;
  edValue_->setVisible(!enumeration);
  valueLabel->setBuddy(enumeration ? static_cast<QWidget*>(cbEnum_) : edValue_);
  cbEnum_->setVisible(enumeration);
  btnClear_->setVisible(enumeration);
  // Units show only for a number whose definition names a current unit. If the server gave no
  // units, the box is still shown, but empty.
  const bool units = logic_->type() == 0 && logic_->unitShown();
  cbUnits_->setVisible(units);
  lbUnits_->setVisible(units);
  // Connected after the starting text is set, so opening the window runs no check and shows no
  // message.
  connect(edValue_, &QLineEdit::textChanged, this, &TfrmExternalPropEditor::onTyped);
  // The activated signal comes only from a choice by the user, so setting the index in code
  // converts nothing.
  connect(cbUnits_, &QComboBox::activated, this, &TfrmExternalPropEditor::onUnit);
  connect(btnClear_, &QPushButton::clicked, this, [this] { cbEnum_->setCurrentIndex(-1); });
}

void TfrmExternalPropEditor::buildButtons() {
  auto* bottom = new QHBoxLayout();
  btnError_ = new QPushButton(QStringLiteral("О&шибка"), this);
  btnError_->setObjectName(QStringLiteral("btnError"));
  btnError_->setAutoDefault(false);
  btnError_->hide();
  bottom->addWidget(btnError_);
  bottom->addStretch(1);
  btnOK_ = new QPushButton(QStringLiteral("O&K"), this);
  btnOK_->setObjectName(QStringLiteral("btnOK"));
  btnOK_->setDefault(true);
  btnCancel_ = new QPushButton(QStringLiteral("О&тмена"), this);
  btnCancel_->setObjectName(QStringLiteral("btnCancel"));
  btnHelp_ = new QPushButton(QStringLiteral("С&правка"), this);
  btnHelp_->setObjectName(QStringLiteral("btnHelp"));
  for (QPushButton* b : {btnOK_, btnCancel_, btnHelp_}) bottom->addWidget(b);
  static_cast<QVBoxLayout*>(layout())->addLayout(bottom);
  connect(btnOK_, &QPushButton::clicked, this, &TfrmExternalPropEditor::onOk);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp_, &QPushButton::clicked, this,
          [] { core::ShowHelpContext(core::help::ExternalPropEditor); });
  connect(btnError_, &QPushButton::clicked, this, [this] {
    if (!error_.isEmpty()) core::ShowMessageBox(error_, uikit::BoxIconWarning);
  });
}

// A refusal without a reason, such as text that is no number, only turns the text red and disables
// OK. A refusal with a reason also shows it at once and leaves btnError_ visible to show it again.
// Accepted text restores the application's colour.
void TfrmExternalPropEditor::onTyped() {
  const ExternalPropEditorLogic::Check check = logic_->check(edValue_->text());
  QPalette palette = edValue_->palette();
  palette.setColor(QPalette::Text,
                   check.accepted ? QApplication::palette().color(QPalette::Text) : QColor(Qt::red));
  edValue_->setPalette(palette);
  btnOK_->setEnabled(check.accepted);
  error_ = check.error;
  btnError_->setVisible(!check.accepted && !error_.isEmpty());
  if (!check.accepted && !error_.isEmpty()) core::ShowMessageBox(error_, uikit::BoxIconWarning);
}

void TfrmExternalPropEditor::onUnit(int index) {
  // Without the blocker setText() would run onTyped() through textChanged, and the call below
  // would run it again and repeat any message. The explicit call is still needed, as an unchanged
  // text emits no signal.
  const QSignalBlocker block(edValue_);
  edValue_->setText(logic_->changeUnit(index, edValue_->text()));
  onTyped();
}

// Both inputs are passed and the logic uses the one that fits its type. On false the window stays
// open.
void TfrmExternalPropEditor::onOk() {
  if (logic_->ok(edValue_->text(), cbEnum_->currentIndex())) accept();
}

void TfrmExternalPropEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // For an enumeration edValue_ is hidden, so there is nothing to focus or select.
  if (logic_->type() != 1) {
    edValue_->setFocus(Qt::OtherFocusReason);
    edValue_->selectAll();
  }
}

void TfrmExternalPropEditor::run() {
  // A local, so that the registration lasts until exec() has returned.
  uikit::DialogRegistration registration(this);
  exec();
}

// A null property is ignored. The caller is not told whether the user saved or cancelled.
void EditExternalProp(TExternalProp* property, bool attributeLabel) {
  if (!property) return;
  // Opened on the value alone: the session is its catalogue's.
  TfrmExternalPropEditor dialog(std::make_unique<ExternalPropEditorLogic>(
      property, attributeLabel, ServerUnits(), *catalogue::SessionOf(property).context));
  dialog.run();
}

}  // namespace editors

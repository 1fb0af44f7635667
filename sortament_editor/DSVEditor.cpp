/*
 * Builds the dialog that edits one size value and leaves the rules to DSVEditorLogic, so that
 * mostly widget state lives here. Data runs in a loop: toEdits writes the form's six texts into
 * the edits, typing or a click sends them back through fromEdits, the logic changes its form, and
 * refresh takes the error mark, OK and the kind group from it again. The handlers call fromEdits
 * before they ask the logic for a change, since the logic works on its own copy of the texts.
 * EditDefinedSizeValue loads the value, then the units, and runs the dialog modally.
 */
#include "sortament_editor/DSVEditor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/Messages.h"
#include "core/widgets/Help.h"
#include "editors/base/EditorDialog.h"
#include "platform/ui/DialogList.h"

namespace editors {

namespace {

constexpr int kHelpContext = core::help::DSVEditor;
// The second column of the value panel: wide enough for "Мин.значение" in
// the desktop's font beside "Макс.значение".
constexpr int kSecondColumn = 118;
// An edit starting at 13 ends at 109 and a label at 115, both short of the second column at 118.
constexpr int kEditWidth = 96;

QLineEdit* numberEdit(QWidget* parent, const char* name, int left, int top) {
  auto* edit = new QLineEdit(QStringLiteral("0"), parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(left, top, kEditWidth, 24);
  return edit;
}

QLabel* valueLabel(QWidget* parent, const QString& text, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(left, top, kSecondColumn - 16, 20);
  return label;
}

}  // namespace

TfrmDSVEditor::TfrmDSVEditor(std::unique_ptr<DSVEditorLogic> logic, QWidget* parent)
    : QDialog(parent), logic_(std::move(logic)) {
  setObjectName(QStringLiteral("frmDSVEditor"));
  setWindowTitle(QStringLiteral("Редактор размеров"));
  setProperty("helpContext", kHelpContext);
  // EditDefinedSizeValue keeps the dialog on the stack, so closing must not delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // Has to exist before the build calls: each of them casts layout() to QVBoxLayout and appends to
  // it, so their order is the order on screen.
  new QVBoxLayout(this);
  buildUnits();
  buildKinds();
  buildValues();
  buildButtons();
  // The value panel places its children by coordinates and has no layout, so they add nothing to
  // the hinted width; hence the floor of 300. The 0 leaves the height as hinted.
  setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
}

TfrmDSVEditor::~TfrmDSVEditor() = default;

void TfrmDSVEditor::buildUnits() {
  auto* row = new QHBoxLayout();
  lbEI_ = new QLabel(QStringLiteral("Ед.измерения"), this);
  lbEI_->setObjectName(QStringLiteral("lbEI"));
  cbEI_ = new QComboBox(this);
  cbEI_->setObjectName(QStringLiteral("cbEI"));
  cbEI_->setMinimumWidth(120);
  lbEI_->setBuddy(cbEI_);
  imageError_ = new QLabel(this);
  imageError_->setObjectName(QStringLiteral("imageError"));
  imageError_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(16, 16));
  imageError_->setToolTip(QStringLiteral("Значение не является числом"));
  imageError_->hide();
  row->addWidget(lbEI_);
  row->addWidget(cbEI_, 1);
  row->addWidget(imageError_);
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  // activated comes from the user's choice alone, so the setCurrentIndex calls in LoadUnits and
  // onUnit do not lead back into onUnit.
  connect(cbEI_, &QComboBox::activated, this, &TfrmDSVEditor::onUnit);
}

void TfrmDSVEditor::buildKinds() {
  rgNumberType_ = new QGroupBox(QStringLiteral("Тип значения"), this);
  rgNumberType_->setObjectName(QStringLiteral("rgNumberType"));
  auto* row = new QHBoxLayout(rgNumberType_);
  kinds_ = new QButtonGroup(this);
  const QString captions[] = {QStringLiteral("пр&остое"), QStringLiteral("&диапазон"),
                              QStringLiteral("с доп&уском")};
  // The button id is the form number (0 simple, 1 range, 2 tolerance), the same index showForm
  // uses for its table of widgets.
  for (int i = 0; i < 3; ++i) {
    auto* button = new QRadioButton(captions[i], rgNumberType_);
    kinds_->addButton(button, i);
    row->addWidget(button);
  }
  static_cast<QVBoxLayout*>(layout())->addWidget(rgNumberType_);
  connect(kinds_, &QButtonGroup::idClicked, this, &TfrmDSVEditor::onKind);
}

// The three forms share one panel and overlap: the first edit of each sits at 13, 28, and showForm
// decides which set is visible. The two deviations are stacked in the second column, from 11 to 35
// and from 42 to 66, inside the fixed height of 72, so the dialog keeps its size when the form
// changes.
void TfrmDSVEditor::buildValues() {
  pnValue_ = new QWidget(this);
  pnValue_->setObjectName(QStringLiteral("pnValue"));
  pnValue_->setFixedHeight(72);
  lbNumberS_ = valueLabel(pnValue_, QStringLiteral("Значение"), 13, 5);
  edNumberS_ = numberEdit(pnValue_, "edNumberS", 13, 28);
  lbMin_ = valueLabel(pnValue_, QStringLiteral("Мин.значение"), 13, 5);
  edMin_ = numberEdit(pnValue_, "edMin", 13, 28);
  lbMax_ = valueLabel(pnValue_, QStringLiteral("Макс.значение"), kSecondColumn, 5);
  edMax_ = numberEdit(pnValue_, "edMax", kSecondColumn, 28);
  lbNumberT_ = valueLabel(pnValue_, QStringLiteral("Значение"), 13, 5);
  edNumberT_ = numberEdit(pnValue_, "edNumberT", 13, 28);
  edHigh_ = numberEdit(pnValue_, "edHigh", kSecondColumn, 11);
  edLow_ = numberEdit(pnValue_, "edLow", kSecondColumn, 42);
  edHigh_->setToolTip(QStringLiteral("Верхнее отклонение"));
  edLow_->setToolTip(QStringLiteral("Нижнее отклонение"));
  for (QWidget* w : pnValue_->findChildren<QWidget*>()) w->hide();
  // Typing raises textEdited, setText does not. Each edit by the user reaches the logic at once,
  // which keeps the mark and OK in step with the text.
  for (QLineEdit* e : {edNumberS_, edMin_, edMax_, edNumberT_, edHigh_, edLow_})
    connect(e, &QLineEdit::textEdited, this, [this] {
      if (filling_) return;
      fromEdits();
      refresh();
    });
  static_cast<QVBoxLayout*>(layout())->addWidget(pnValue_);
}

void TfrmDSVEditor::buildButtons() {
  const EditorButtons buttons = AddEditorButtons(this, static_cast<QVBoxLayout*>(layout()));
  btnOK_ = buttons.ok;
  btnExit_ = buttons.exit;
  btnHelp_ = buttons.help;
  connect(btnOK_, &QPushButton::clicked, this, &TfrmDSVEditor::onOk);
  connect(btnExit_, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp_, &QPushButton::clicked, this, [] { core::ShowHelpContext(kHelpContext); });
}

// Null for a number that has no button; showForm checks for that.
QRadioButton* TfrmDSVEditor::kindButton(int form) const {
  return static_cast<QRadioButton*>(kinds_->button(form));
}

QLineEdit* TfrmDSVEditor::edit(const char* name) const {
  return pnValue_->findChild<QLineEdit*>(QString::fromLatin1(name));
}

void TfrmDSVEditor::LoadValue() {
  logic_->LoadValue();
  showForm();
}

void TfrmDSVEditor::LoadUnits() {
  logic_->LoadUnits();
  lbEI_->setEnabled(logic_->unitsEnabled());
  cbEI_->setEnabled(logic_->unitsEnabled());
  // Emptied first, so that a repeated call does not double the items. An index of -1 below leaves
  // the box without a selection.
  cbEI_->clear();
  for (const SizeUnit& unit : logic_->units()) cbEI_->addItem(unit.designation, unit.id);
  cbEI_->setCurrentIndex(logic_->currentUnitIndex());
}

void TfrmDSVEditor::showForm() {
  const int form = logic_->form().Form();
  if (auto* b = kindButton(form)) b->setChecked(true);
  const QList<QWidget*> shown[] = {
      {lbNumberS_, edNumberS_}, {lbMin_, edMin_, lbMax_, edMax_}, {lbNumberT_, edNumberT_, edHigh_, edLow_}};
  for (QWidget* w : pnValue_->findChildren<QWidget*>()) w->hide();
  // The table has three rows; for a form outside 0 to 2 the whole panel stays hidden.
  if (form >= 0 && form < 3)
    for (QWidget* w : shown[form]) w->show();
  toEdits();
  refresh();
}

void TfrmDSVEditor::toEdits() {
  const properties::NumberEdits& e = logic_->form().edits;
  filling_ = true;
  edNumberS_->setText(e.numberS);
  edMin_->setText(e.min);
  edMax_->setText(e.max);
  edNumberT_->setText(e.numberT);
  edHigh_->setText(e.high);
  edLow_->setText(e.low);
  filling_ = false;
}

void TfrmDSVEditor::fromEdits() {
  // The initialiser is positional, so the order of the texts matters. Hidden edits are copied too,
  // which keeps the texts of the forms not on screen.
  logic_->form().edits = {edNumberS_->text(), edMin_->text(),  edMax_->text(),
                          edNumberT_->text(), edHigh_->text(), edLow_->text()};
}

void TfrmDSVEditor::refresh() {
  imageError_->setVisible(logic_->errorShown());
  imageError_->setToolTip(logic_->form().ErrorText());
  btnOK_->setEnabled(logic_->okEnabled());
  rgNumberType_->setEnabled(logic_->formChoiceEnabled());
}

// The click has already checked the new button. When chooseForm refuses, showForm checks the
// button of the form still in force.
void TfrmDSVEditor::onKind(int form) {
  fromEdits();
  logic_->chooseForm(form);
  showForm();
}

void TfrmDSVEditor::onUnit(int index) {
  fromEdits();
  logic_->chooseUnit(index);
  // The box already shows the item picked; if the logic kept the old unit, this puts the box back
  // to it.
  cbEI_->setCurrentIndex(logic_->currentUnitIndex());
  toEdits();
  refresh();
}

// The dialog closes only when the logic has written the value. A false answer or an exception
// leaves it open with the input intact.
void TfrmDSVEditor::onOk() {
  if (!btnOK_->isEnabled()) return;
  fromEdits();
  try {
    if (logic_->ok()) accept();
  } catch (const std::exception& e) {
    core::ShowError(QString::fromUtf8(e.what()));
  }
}

int EditDefinedSizeValue(const catalogue::WindowContext& context, TDefinedSizeValue* value,
                         TDefinedSizeDef* definition) {
  // The logic keeps a reference to the context, which therefore has to outlive the dialog.
  TfrmDSVEditor form(std::make_unique<DSVEditorLogic>(context, value, definition));
  form.LoadValue();
  form.LoadUnits();
  uikit::DialogRegistration registration(&form);
  return form.exec();
}

}  // namespace editors

/*
 * Builds the controls for one template field and keeps them in step with a FieldDefLogic, which
 * holds the values being edited. The constructor makes the controls; the first showing fills them
 * from the logic and docks the property manager. After that, user input reaches the logic through
 * the signal handlers, and updateOk reads back whether OK, the mask box and the group may be used.
 * The field itself is written when onOk calls the logic's ok, so leaving by the exit button does
 * not change it. EditFieldDef runs the whole exchange modally.
 */
#include "editors/template/FieldDefDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "catalogue/Designation.h"
#include "catalogue/Session.h"
#include "catalogue/TextLimits.h"
#include "core/widgets/Help.h"
#include "core/widgets/WindowHelpers.h"
#include "editors/base/EditorDialog.h"
#include "editors/template/TemplateLogic.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/PropertiesEntries.h"

namespace editors {

namespace {
// The cell side is in pixels; the two font sizes below are in points.
constexpr int kCell = 16;
constexpr int kPreviewSize = 18;
constexpr int kGridFontSize = 8;
}  // namespace

// The logic is held by reference and must outlive the dialog. The field's values come in at the
// first showing, when the controls the handlers touch all exist.
FieldDefDialog::FieldDefDialog(FieldDefLogic& logic, QWidget* parent) : QDialog(parent), logic_(logic) {
  setObjectName(QStringLiteral("frmFieldDef"));
  setWindowTitle(QStringLiteral("Поле шаблона обозначения"));
  setMinimumSize(455, 405);
  auto* layout = new QVBoxLayout(this);
  auto* body = new QHBoxLayout();
  auto* left = new QVBoxLayout();
  left->addWidget(buildType());
  left->addWidget(buildPrefix());
  left->addStretch(1);
  body->addLayout(left);
  buildPages();
  body->addWidget(pages_, 1);
  layout->addLayout(body, 1);
  const EditorButtons buttons = AddEditorButtons(this, layout);
  btnOK_ = buttons.ok;
  btnExit_ = buttons.exit;
  btnHelp_ = buttons.help;
  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName(QStringLiteral("StatusBar"));
  statusBar_->setSizeGripEnabled(false);
  layout->addWidget(statusBar_);
  connect(btnOK_, &QPushButton::clicked, this, &FieldDefDialog::onOk);
  connect(btnExit_, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp_, &QPushButton::clicked, this, [] { core::ShowHelpContext(core::help::FieldDef); });
  resize(520, 430);
}

QWidget* FieldDefDialog::buildType() {
  auto* box = new QGroupBox(QStringLiteral("Тип поля"), this);
  box->setObjectName(QStringLiteral("rgType"));
  auto* column = new QVBoxLayout(box);
  rgType_ = new QButtonGroup(box);
  const char* const kTypes[] = {"Атри&бут", "Зна&чение свойства", "Спе&ц.символ", "Т&екст"};
  // Button id i is both the type handed to the logic and the page index in pages_, so this order
  // and the order of pages in buildPages must change together.
  for (int i = 0; i < 4; ++i) {
    auto* button = new QRadioButton(QString::fromUtf8(kTypes[i]), box);
    button->setObjectName(QStringLiteral("rgType%1").arg(i));
    rgType_->addButton(button, i);
    column->addWidget(button);
  }
  cbMasked_ = new QCheckBox(QStringLiteral("Применить &маску"), box);
  cbMasked_->setObjectName(QStringLiteral("cbMasked"));
  column->addWidget(cbMasked_);
  auto* groupRow = new QHBoxLayout();
  auto* groupLabel = new QLabel(QStringLiteral("Группа"), box);
  edGroupIndex_ = new QSpinBox(box);
  edGroupIndex_->setObjectName(QStringLiteral("edGroupIndex"));
  edGroupIndex_->setRange(0, 9);
  groupRow->addWidget(groupLabel);
  groupRow->addWidget(edGroupIndex_);
  column->addLayout(groupRow);
  // No control sets the group: it is carried along only.
  groupLabel->hide();
  edGroupIndex_->hide();
  // idClicked comes from user clicks and not from setChecked, which is why fill calls typeChanged
  // itself.
  connect(rgType_, &QButtonGroup::idClicked, this, &FieldDefDialog::typeChanged);
  connect(cbMasked_, &QCheckBox::toggled, this, [this](bool on) { logic_.setMasked(on); });
  connect(edGroupIndex_, &QSpinBox::valueChanged, this, [this](int v) { logic_.setGroupIndex(v); });
  return box;
}

QWidget* FieldDefDialog::buildPrefix() {
  auto* box = new QGroupBox(QStringLiteral("Префикс"), this);
  box->setObjectName(QStringLiteral("gbPrefix"));
  auto* row = new QHBoxLayout(box);
  edPrefix_ = new QLineEdit(box);
  edPrefix_->setObjectName(QStringLiteral("edPrefix"));
  core::LimitEditLength(edPrefix_, catalogue::StoredTextLength(u"FieldDef", u"Prefix"));
  cbBlank_ = new QCheckBox(QStringLiteral("Пробе&л"), box);
  cbBlank_->setObjectName(QStringLiteral("cbBlank"));
  row->addWidget(edPrefix_, 1);
  row->addWidget(cbBlank_);
  // textEdited reports typing and not setText, so showing the logic's prefix in this edit does not
  // feed it back.
  connect(edPrefix_, &QLineEdit::textEdited, this, [this](const QString& t) { logic_.setPrefix(t); });
  connect(cbBlank_, &QCheckBox::toggled, this, &FieldDefDialog::blankToggled);
  return box;
}

QWidget* FieldDefDialog::buildSymbolPage() {
  auto* page = new QWidget(pages_);
  page->setObjectName(QStringLiteral("pnSS"));
  auto* column = new QVBoxLayout(page);
  auto* top = new QHBoxLayout();
  pnFontSymbol_ = new QLabel(QStringLiteral("A"), page);
  pnFontSymbol_->setObjectName(QStringLiteral("pnFontSymbol"));
  pnFontSymbol_->setFixedSize(41, 41);
  pnFontSymbol_->setAlignment(Qt::AlignCenter);
  pnFontSymbol_->setFrameShape(QFrame::Box);
  edFontName_ = new QLineEdit(page);
  edFontName_->setObjectName(QStringLiteral("edFontName"));
  edFontName_->setReadOnly(true);
  btnFont_ = new QToolButton(page);
  btnFont_->setObjectName(QStringLiteral("btnFont"));
  btnFont_->setText(QStringLiteral("..."));
  btnFont_->setToolTip(QStringLiteral("Обзор"));
  top->addWidget(pnFontSymbol_);
  top->addWidget(edFontName_, 1);
  top->addWidget(btnFont_);
  column->addLayout(top);
  SG_ = new QTableWidget(kSymbolColumns, kSymbolColumns, page);
  SG_->setObjectName(QStringLiteral("SG"));
  SG_->horizontalHeader()->hide();
  SG_->verticalHeader()->hide();
  // The minimum is lowered too, since a style's own minimum section size may exceed the cell side.
  SG_->horizontalHeader()->setMinimumSectionSize(kCell);
  SG_->verticalHeader()->setMinimumSectionSize(kCell);
  SG_->horizontalHeader()->setDefaultSectionSize(kCell);
  SG_->verticalHeader()->setDefaultSectionSize(kCell);
  SG_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SG_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Both scroll bars are off, so the table must hold every cell plus its frame on both sides: 16 *
  // 16 = 256 pixels, or 258 with a frame one pixel wide.
  const int side = kSymbolColumns * kCell + 2 * SG_->frameWidth();
  SG_->setFixedSize(side, side);
  SG_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SG_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Code 0 gets no item, so the top left cell stays empty. Code 65 lands in row 4, column 1,
  // because 65 = 4 * 16 + 1.
  for (int code = 1; code < kSymbolColumns * kSymbolColumns; ++code) {
    const SymbolCell cell = CellOfCode(code);
    auto* item = new QTableWidgetItem(QString(QChar(char16_t(code))));
    item->setTextAlignment(Qt::AlignCenter);
    SG_->setItem(cell.row, cell.column, item);
  }
  column->addWidget(SG_);
  column->addStretch(1);
  connect(SG_, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    // The grid is not disabled in information mode, so moving through it must leave the field's
    // own character in the preview.
    if (logic_.infoMode()) return;
    // The signal passes the row first, chooseCell takes the column first.
    logic_.chooseCell(column, row);
    showSymbol();
  });
  connect(btnFont_, &QToolButton::clicked, this, &FieldDefDialog::chooseFont);
  return page;
}

QWidget* FieldDefDialog::buildTextPage() {
  auto* page = new QWidget(pages_);
  page->setObjectName(QStringLiteral("pnText"));
  auto* column = new QVBoxLayout(page);
  auto* label = new QLabel(QStringLiteral("Значение"), page);
  edText_ = new QLineEdit(page);
  edText_->setObjectName(QStringLiteral("edText"));
  core::LimitEditLength(edText_, catalogue::StoredTextLength(u"FieldDef", u"Expression"));
  label->setBuddy(edText_);
  column->addWidget(label);
  column->addWidget(edText_);
  column->addStretch(1);
  connect(edText_, &QLineEdit::textEdited, this, [this](const QString& t) { logic_.setText(t); });
  return page;
}

// Pages are added in the order of the type values, because typeChanged uses the type as the page
// index. The stack is created first, as the symbol and text pages take it as their parent.
void FieldDefDialog::buildPages() {
  pages_ = new QStackedWidget(this);
  lbEnv_ = new QListWidget(pages_);
  lbEnv_->setObjectName(QStringLiteral("lbEnv"));
  pages_->addWidget(lbEnv_);
  pnProperty_ = new QWidget(pages_);
  pnProperty_->setObjectName(QStringLiteral("pnProperty"));
  (new QVBoxLayout(pnProperty_))->setContentsMargins(0, 0, 0, 0);
  pages_->addWidget(pnProperty_);
  pages_->addWidget(buildSymbolPage());
  pages_->addWidget(buildTextPage());
  // For an attribute field OK depends on the expression being in the list, so it is checked again
  // after a choice.
  connect(lbEnv_, &QListWidget::currentRowChanged, this, [this](int row) {
    logic_.chooseAttribute(row);
    updateOk();
  });
}

// Fills once. A second fill on a later showing would dock another manager and add the attribute
// entries to the list again.
void FieldDefDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  fill();
}

// Puts the property manager into pnProperty_ with the current property passed in. Its callback is
// the path by which a chosen property reaches the logic. Without the manager the dialog still
// works for the other types.
void FieldDefDialog::dockManager() {
  const auto dock = uikit::windowOpener().get(properties::kDockPropDefManager);
  if (!dock) return;  // without the properties library no property can be chosen
  const int operations = logic_.infoMode() ? 0 : 16;
  manager_ =
      dock(catalogue::SessionOf(logic_.field()), operations, logic_.property(), QStringLiteral("status=3"),
           pnProperty_, true, [this](int code, bo::BusinessObject* element, int& answer) {
             auto* definition = dynamic_cast<TPropDef*>(element);
             // A call with another code, with an element that is no property definition, or in
             // information mode is ignored, and answer keeps the value it came with.
             if (code != 0 || !definition || logic_.infoMode()) return;
             logic_.chooseProperty(definition);
             statusBar_->showMessage(logic_.propertyName());
             updateOk();
             answer = 0;  // the manager stays for the next choice
           });
}

// Copies the logic's state to the controls. Signals are blocked where setting a control would
// otherwise look like a user's edit; the blockers outside the inner braces hold until the function
// ends.
void FieldDefDialog::fill() {
  dockManager();
  {
    // Without this, selecting the row would run chooseAttribute and write an expression into the
    // copy.
    const QSignalBlocker blockList(lbEnv_);
    lbEnv_->addItems(logic_.env().FillStrings());
    lbEnv_->setCurrentRow(logic_.attributeIndex());
  }
  const QSignalBlocker blockPrefix(cbBlank_);
  edPrefix_->setText(logic_.prefix());
  cbBlank_->setChecked(logic_.blank());
  // The box holds 0 to 9, so a stored 12 is shown as 9; with the signal blocked the logic keeps
  // 12.
  const QSignalBlocker blockGroup(edGroupIndex_);
  edGroupIndex_->setValue(logic_.groupIndex());
  const QSignalBlocker blockMask(cbMasked_);
  cbMasked_->setChecked(logic_.masked());
  edText_->setText(logic_.text());
  QFont font(logic_.fontName(), kGridFontSize);
  SG_->setFont(font);
  edFontName_->setText(font.family());
  showSymbol();
  // The type must be one of the ids 0 to 3 given in buildType, since button() returns null for any
  // other.
  rgType_->button(logic_.type())->setChecked(true);
  typeChanged(logic_.type());
  if (logic_.type() == ftProperty) {
    statusBar_->showMessage(logic_.propertyName());
    // manager_ is null when no manager was docked or when it has been destroyed since.
    if (manager_)
      if (auto* tree = manager_->findChild<QTreeView*>()) tree->setFocus(Qt::OtherFocusReason);
  }
  const bool editable = !logic_.infoMode();
  // This also enables OK in editing mode whatever the field holds, so updateOk has to run
  // afterwards to apply the real condition. In information mode updateOk leaves these states
  // alone, and they stay disabled.
  for (QWidget* w : std::initializer_list<QWidget*>{btnOK_, rgType_->button(0)->parentWidget(), edGroupIndex_,
                                                    cbMasked_, cbBlank_, btnFont_})
    w->setEnabled(editable);
  core::SetEditEnabled(edPrefix_, logic_.prefixEditable());
  core::SetEditEnabled(edText_, editable);
  core::SetEditEnabled(edFontName_, false);
  lbEnv_->setEnabled(editable);
  updateOk();
}

void FieldDefDialog::typeChanged(int type) {
  logic_.setType(type);
  // The type is read back from the logic, because setType ignores the change in information mode
  // and the page must match what the field really has.
  pages_->setCurrentIndex(logic_.type());
  if (logic_.type() == ftSymbol) {
    const SymbolCell cell = CellOfCode(logic_.code());
    // Moving to the cell of the current code is no choice by the user, so the handler that would
    // store a code is kept out.
    const QSignalBlocker block(SG_);
    SG_->setCurrentCell(cell.row, cell.column);
  }
  statusBar_->setVisible(logic_.type() == ftProperty);
  // Leaving the property type drops the property in the logic, so its name must not remain here.
  // Coming back to that type needs a new choice before OK is enabled.
  if (logic_.type() != ftProperty) statusBar_->clearMessage();
  updateOk();
}

// Code 0 has no visible character, so the preview is emptied for it.
void FieldDefDialog::showSymbol() {
  QFont preview(logic_.fontName(), kPreviewSize);
  pnFontSymbol_->setFont(preview);
  pnFontSymbol_->setText(logic_.code() > 0 ? QString(QChar(char16_t(logic_.code()))) : QString());
}

void FieldDefDialog::chooseFont() {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, QFont(logic_.fontName(), kPreviewSize), this);
  // Cancelling leaves the font name, the grid and the preview as they were.
  if (!ok) return;
  logic_.setFontName(chosen.family());
  edFontName_->setText(chosen.family());
  QFont grid = chosen;
  // The picked size is replaced, because the cells have a fixed side of 16 pixels. The logic
  // receives just the family.
  grid.setPointSize(kGridFontSize);
  SG_->setFont(grid);
  showSymbol();
}

// The logic swaps the prefix first, then the edit shows the result. With prefix "M", ticking shows
// a space and locks the edit; unticking brings "M" back.
void FieldDefDialog::blankToggled(bool ticked) {
  logic_.setBlank(ticked);
  edPrefix_->setText(logic_.prefix());
  core::SetEditEnabled(edPrefix_, logic_.prefixEditable());
}

void FieldDefDialog::updateOk() {
  // Set before the information mode check, so the mask box follows the type there too.
  cbMasked_->setVisible(logic_.maskVisible());
  if (logic_.infoMode()) return;
  btnOK_->setEnabled(logic_.okEnabled());
  edGroupIndex_->setEnabled(logic_.groupIndexEnabled());
}

void FieldDefDialog::onOk() {
  if (!btnOK_->isEnabled()) return;
  // Both edits are read again, since text put in by setText never reached the logic through
  // textEdited. The logic uses the text for a text field and disregards it for other types.
  logic_.setText(edText_->text());
  logic_.setPrefix(edPrefix_->text());
  logic_.ok();
  accept();
}

// A null field answers false without opening anything. The logic is declared before the dialog
// that refers to it, so it is destroyed after it.
bool EditFieldDef(int mode, const catalogue::TEnvList& env, TFieldDef* field) {
  if (!field) return false;
  FieldDefLogic logic(mode, env, field, QFont().family());
  FieldDefDialog dialog(logic, QApplication::activeWindow());
  {
    // The inner braces end the registration as soon as the modal loop returns, while the dialog
    // still exists.
    uikit::DialogRegistration registration(&dialog);
    dialog.exec();
  }
  return logic.okFlag();
}

}  // namespace editors

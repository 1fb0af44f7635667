/*
 * Edits one property value in a modal dialog, and shows the source of a property in a small
 * read-only one. The editor builds its widgets once; start() then takes a PropValueEditorLogic,
 * fills the widgets from it and must run before the user can act, since the handlers work on
 * logic_. Handlers pass the user's input to the logic, and refresh() sets the buttons, the error
 * mark and the context path from its answers. shownUnit_ remembers the unit the numbers are
 * written in, so that a newly chosen unit can be converted from it. EditPropValue() keeps a single
 * window and gives it a new logic for each call.
 */
#include "properties/values/PropValueEditor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "catalogue/LookUps.h"
#include "catalogue/Session.h"
#include "catalogue/TextLimits.h"
#include "catalogue/UnitsPresentation.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "core/UnitConversion.h"
#include "core/widgets/Help.h"
#include "core/widgets/ObjPath.h"
#include "core/widgets/WindowHelpers.h"
#include "editors/units/MeasurementCombo.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/PropertiesEntries.h"

namespace properties {

namespace {
constexpr int kHelpContext = 29;
constexpr int kInhInfoHelp = 23;

// A named panel with one control filling it.
QWidget* panelOf(const char* name, QWidget* parent, QWidget* control) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QString::fromLatin1(name));
  auto* box = new QVBoxLayout(panel);
  box->setContentsMargins(0, 0, 0, 0);
  control->setParent(panel);
  box->addWidget(control);
  return panel;
}

QLineEdit* numberEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}
}  // namespace

TfrmPropValueEditor::TfrmPropValueEditor(const catalogue::WindowContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
  setObjectName(QStringLiteral("frmPropValueEditor"));
  setWindowTitle(QStringLiteral("Значение свойства"));
  setProperty("helpContext", kHelpContext);
  setMinimumSize(345, 284);
  // Must exist before buildTop() and buildButtons(), which add to layout() and cast it to
  // QVBoxLayout. Their places around the panels give the order on the screen.
  auto* layout = new QVBoxLayout(this);
  buildTop();
  auto* panels = new QWidget(this);
  auto* panelBox = new QVBoxLayout(panels);
  panelBox->setContentsMargins(0, 0, 0, 0);
  pnNumbers = buildNumbers();
  pnEnums = buildEnums();
  pnText = buildText();
  rgBoolean = buildBoolean();
  // The panels share one column and showDefinition() shows the one that suits the definition. The
  // cast gives the list a single element type, as rgBoolean is a QGroupBox.
  for (QWidget* w : {pnNumbers, pnEnums, pnText, static_cast<QWidget*>(rgBoolean)}) {
    w->setParent(panels);
    panelBox->addWidget(w);
  }
  panelBox->addStretch(1);
  layout->addWidget(panels, 1);
  buildButtons();
  resize(380, 300);
}

TfrmPropValueEditor::~TfrmPropValueEditor() = default;

void TfrmPropValueEditor::buildTop() {
  auto* form = new QFormLayout();
  auto* defRow = new QHBoxLayout();
  bePropDef = new QLineEdit(this);
  bePropDef->setObjectName(QStringLiteral("bePropDef"));
  // Shows the path only; the definition changes through the button beside it.
  core::SetEditEnabled(bePropDef, false);
  btnPropDef = new QPushButton(QStringLiteral("Обзор"), this);
  btnPropDef->setObjectName(QStringLiteral("btnPropDef"));
  defRow->addWidget(bePropDef, 1);
  defRow->addWidget(btnPropDef);
  form->addRow(QStringLiteral("Свойство"), defRow);
  auto* contextRow = new QHBoxLayout();
  cbContext = new QCheckBox(QStringLiteral("Ко&нтекст"), this);
  cbContext->setObjectName(QStringLiteral("cbContext"));
  beContext = new QLineEdit(this);
  beContext->setObjectName(QStringLiteral("beContext"));
  core::SetEditEnabled(beContext, false);
  btnContext = new QPushButton(QStringLiteral("Обзор"), this);
  btnContext->setObjectName(QStringLiteral("btnContext"));
  contextRow->addWidget(beContext, 1);
  contextRow->addWidget(btnContext);
  form->addRow(cbContext, contextRow);
  definitionPath_ = std::make_unique<core::TObjPath>(bePropDef);
  contextPath_ = std::make_unique<core::TObjPath>(beContext);
  static_cast<QVBoxLayout*>(layout())->addLayout(form);
  connect(btnPropDef, &QPushButton::clicked, this, &TfrmPropValueEditor::pickDefinition);
  connect(btnContext, &QPushButton::clicked, this, &TfrmPropValueEditor::pickContext);
  // Picking a context is the next step after ticking the box, so the focus moves to its button,
  // provided refresh() has left that enabled.
  connect(cbContext, &QCheckBox::clicked, this, [this](bool on) {
    logic_->tickContext(on);
    refresh();
    if (on && btnContext->isEnabled()) btnContext->setFocus(Qt::OtherFocusReason);
  });
}

QWidget* TfrmPropValueEditor::buildNumbers() {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("pnNumbers"));
  auto* box = new QVBoxLayout(panel);
  box->setContentsMargins(0, 0, 0, 0);
  auto* unitRow = new QHBoxLayout();
  lblUnit = new QLabel(QStringLiteral("Ед.измерения"), panel);
  // The units server the catalogue's values are converted by.
  const catalogue::TClientPropValuePresentation* units = context_.units();
  // With no units presentation in the window's context the box falls back to the session bus.
  MUCB = new editors::TMUnitComboBox(panel, units ? units->Connection() : QDBusConnection::sessionBus());
  MUCB->setObjectName(QStringLiteral("MUCB"));
  MUCB->setMinimumWidth(120);
  imageError = new QLabel(panel);
  imageError->setObjectName(QStringLiteral("imageError"));
  imageError->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(16, 16));
  imageError->setToolTip(QStringLiteral("Неверное число"));
  unitRow->addWidget(lblUnit);
  unitRow->addWidget(MUCB);
  unitRow->addWidget(imageError);
  unitRow->addStretch(1);
  box->addLayout(unitRow);
  box->addWidget(buildForms());
  // activated reports only the user's choice, so unitChosen() can put the old unit back with
  // setCurrentIndex() without being called again.
  connect(MUCB, &QComboBox::activated, this, [this](int) { unitChosen(); });
  // textEdited reports typing only, so the setText() calls in showNumbers() do not come back as
  // edits.
  for (QLineEdit* e : {edNumberS, edMin, edMax, edNumberT, edHigh, edLow})
    connect(e, &QLineEdit::textEdited, this, &TfrmPropValueEditor::numbersEdited);
  return panel;
}

QWidget* TfrmPropValueEditor::buildForms() {
  auto* row = new QWidget(this);
  auto* box = new QHBoxLayout(row);
  box->setContentsMargins(0, 0, 0, 0);
  rgType = new QGroupBox(QStringLiteral("Тип значения"), row);
  rgType->setObjectName(QStringLiteral("rgType"));
  auto* types = new QVBoxLayout(rgType);
  // The button IDs 0, 1 and 2 stand for simple, range and tolerance. They are also the page
  // indexes in formPages_ and the values of numbers.Form(), so the three must keep one order.
  forms_ = new QButtonGroup(this);
  int id = 0;
  for (const char* text : {"пр&остое", "&диапазон", "с доп&уском"}) {
    auto* radio = new QRadioButton(QString::fromUtf8(text), rgType);
    forms_->addButton(radio, id++);
    types->addWidget(radio);
  }
  formPages_ = new QStackedWidget(row);
  // Adds a page at the next index and moves its edits over from their temporary parent.
  auto page = [this](const QList<std::pair<QString, QLineEdit*>>& fields) {
    auto* w = new QWidget(formPages_);
    auto* f = new QFormLayout(w);
    for (const auto& [caption, edit] : fields) {
      edit->setParent(w);
      f->addRow(caption, edit);
    }
    formPages_->addWidget(w);
  };
  edNumberS = numberEdit("edNumberS", row);
  edMin = numberEdit("edMin", row);
  edMax = numberEdit("edMax", row);
  edNumberT = numberEdit("edNumberT", row);
  edHigh = numberEdit("edHigh", row);
  edLow = numberEdit("edLow", row);
  // The pages are added in the order of the radio buttons above.
  page({{QStringLiteral("Значение"), edNumberS}});
  page({{QStringLiteral("Мин.значение"), edMin}, {QStringLiteral("Макс.значение"), edMax}});
  page(
      {{QStringLiteral("Значение"), edNumberT}, {QStringLiteral("+"), edHigh}, {QStringLiteral("−"), edLow}});
  box->addWidget(rgType);
  box->addWidget(formPages_, 1);
  connect(forms_, &QButtonGroup::idClicked, this, &TfrmPropValueEditor::formChosen);
  return row;
}

QWidget* TfrmPropValueEditor::buildEnums() {
  grdItems = new QTableWidget(0, 1, this);
  grdItems->setObjectName(QStringLiteral("grdItems"));
  grdItems->setHorizontalHeaderLabels({QStringLiteral("Значение")});
  grdItems->verticalHeader()->setDefaultSectionSize(20);
  grdItems->verticalHeader()->hide();
  // The value column fills the grid.
  grdItems->horizontalHeader()->setStretchLastSection(true);
  grdItems->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdItems->setSelectionMode(QAbstractItemView::SingleSelection);
  grdItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(grdItems, &QTableWidget::currentCellChanged, this, [this](int row) {
    // The grid may signal before start() has supplied a logic.
    if (!logic_) return;
    // The items are asked for again and indexed by row, which works because itemsToGrid() fills
    // the rows in this same order. Row -1, no current cell, clears the choice.
    const std::vector<TPropDefEnumItem*> items = logic_->items();
    logic_->chooseItem(row >= 0 && row < int(items.size()) ? items[size_t(row)] : nullptr);
    btnOK->setEnabled(logic_->okEnabled());
  });
  // A double click chooses and confirms at once, but only where OK itself would be allowed.
  connect(grdItems, &QTableWidget::cellDoubleClicked, this, [this] {
    if (btnOK->isEnabled()) accept();
  });
  return panelOf("pnEnums", this, grdItems);
}

QWidget* TfrmPropValueEditor::buildText() {
  edText = new QLineEdit(this);
  edText->setObjectName(QStringLiteral("edText"));
  // Typing stops at the length the catalogue can store for this member.
  core::LimitEditLength(edText, catalogue::StoredTextLength(u"PropValue", u"TextValue"));
  connect(edText, &QLineEdit::textEdited, this, [this](const QString& text) { logic_->setText(text); });
  return panelOf("pnText", this, edText);
}

QGroupBox* TfrmPropValueEditor::buildBoolean() {
  auto* group = new QGroupBox(QStringLiteral("Значение"), this);
  group->setObjectName(QStringLiteral("rgBoolean"));
  auto* box = new QHBoxLayout(group);
  rbYes = new QRadioButton(QString::fromUtf8(core::rs::Yes), group);
  rbNo = new QRadioButton(QString::fromUtf8(core::rs::No), group);
  box->addWidget(rbYes);
  box->addWidget(rbNo);
  box->addStretch(1);
  // Watching one button is enough: the two exclude each other, so a click on No switches Yes off
  // and arrives here as false. toggled also fires on setChecked(), so start() must set logic_
  // before it checks either button.
  connect(rbYes, &QRadioButton::toggled, this, [this](bool on) { logic_->setYes(on); });
  return group;
}

void TfrmPropValueEditor::buildButtons() {
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  btnOK = new QPushButton(QStringLiteral("O&K"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("О&тмена"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  auto* help = new QPushButton(QStringLiteral("С&правка"), this);
  help->setObjectName(QStringLiteral("btnHelp"));
  for (QPushButton* b : {btnOK, btnCancel, help}) row->addWidget(b);
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  connect(btnOK, &QPushButton::clicked, this, &TfrmPropValueEditor::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { core::ShowHelpContext(kHelpContext); });
}

// Prepares the window for one edit and replaces the logic of the previous one. Each widget gets a
// fresh state here, because the window is reused and still shows the last value.
void TfrmPropValueEditor::start(std::unique_ptr<PropValueEditorLogic> logic) {
  logic_ = std::move(logic);
  // The logic checks numbers but knows nothing of the unit box, so the check that depends on the
  // chosen unit is lent to it.
  logic_->numbers.toBasicFinite = [this](double value) { return toBasicFinite(value); };
  const bool readOnly = logic_->readOnly();
  for (QLineEdit* e : {edNumberS, edMin, edMax, edNumberT, edHigh, edLow, edText}) {
    core::SetEditEnabled(e, !readOnly);
    e->setReadOnly(readOnly);
  }
  // The order matters: showDefinition() binds the unit box and thereby sets shownUnit_, the logic
  // then takes that unit, and only after that are its numbers shown.
  showDefinition();
  logic_->setDisplayUnit(shownUnit_);
  showNumbers();
  edText->setText(logic_->text());
  (logic_->yes() ? rbYes : rbNo)->setChecked(true);
  itemsToGrid();
  refresh();
}

// Sets the unit box for the definition's entity: the unit bound to it in the settings comes first,
// otherwise the box is given the entity alone. With no entity the label is greyed.
void TfrmPropValueEditor::bindUnit() {
  const QString entity = logic_->entityID();
  lblUnit->setEnabled(!entity.isEmpty());
  try {
    editors::TMeasurement& m = MUCB->Measurement();
    const QString bound =
        entity.isEmpty() ? QString() : catalogue::ReadUnitBinding(context_.settings(), entity);
    if (!bound.isEmpty())
      m.SetUnitID(bound);
    else
      m.SetEntityID(entity);
  } catch (const std::exception&) {
    // No units server: the box stays empty and the numbers are the basic unit's.
    MUCB->ClearUnits();
  }
  // Read after either outcome, so that shownUnit_ agrees with the box even when its units were
  // cleared.
  shownUnit_ = MUCB->ItemUnitID(MUCB->currentIndex());
}

// Follows a change of definition: its path, its units and the one panel that fits its values. The
// logic must already hold the new definition.
void TfrmPropValueEditor::showDefinition() {
  TPropDef* def = logic_->definition();
  definitionPath_->Clear();
  if (def) definitionPath_->AddList(catalogue::GetObjectPath(def));
  definitionPath_->Render();
  bindUnit();
  const ValuePanel panel = logic_->panel();
  pnNumbers->setVisible(panel == kNumbersPanel);
  pnEnums->setVisible(panel == kEnumPanel);
  pnText->setVisible(panel == kTextPanel);
  rgBoolean->setVisible(panel == kBooleanPanel);
}

void TfrmPropValueEditor::itemsToGrid() {
  // Rebuilding the rows moves the current cell, and the handler would pass that on to chooseItem()
  // and overwrite the choice being restored here.
  const QSignalBlocker quiet(grdItems);
  const std::vector<TPropDefEnumItem*> items = logic_->items();
  grdItems->setRowCount(int(items.size()));
  int current = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    grdItems->setItem(int(i), 0, new QTableWidgetItem(items[i]->Get_ItemValue()));
    if (items[i] == logic_->chosenItem()) current = int(i);
  }
  // With no chosen item this is row -1, which leaves the grid without a current cell.
  grdItems->setCurrentCell(current, 0);
}

void TfrmPropValueEditor::showNumbers() {
  const NumberEdits& n = logic_->numbers.edits;
  const std::pair<QLineEdit*, QString> texts[] = {{edNumberS, n.numberS}, {edMin, n.min},   {edMax, n.max},
                                                  {edNumberT, n.numberT}, {edHigh, n.high}, {edLow, n.low}};
  // An edit that already has the text is left alone, since setText() would move its cursor.
  for (const auto& [edit, text] : texts)
    if (edit->text() != text) edit->setText(text);
  // The button is looked up by the form's number and may be missing, hence the check.
  if (QAbstractButton* b = forms_->button(logic_->numbers.Form())) b->setChecked(true);
  formPages_->setCurrentIndex(logic_->numbers.Form());
}

void TfrmPropValueEditor::numbersEdited() {
  NumberEdits& n = logic_->numbers.edits;
  // Takes all six edits, also those on hidden pages, so numbers typed for another form are kept.
  // The order of the list has to follow the fields of NumberEdits.
  n = {edNumberS->text(), edMin->text(), edMax->text(), edNumberT->text(), edHigh->text(), edLow->text()};
  refresh();
}

// The logic first carries the numbers over to the new form; showNumbers() then fills the edits and
// turns to the page of that form.
void TfrmPropValueEditor::formChosen(int form) {
  logic_->numbers.CarryNumbers(form);
  showNumbers();
  refresh();
}

// Gives the logic a conversion between two units that goes through the basic unit: from the first
// unit to the basic one, then on to the second. It captures this, so it must not outlive the
// window.
UnitConverter TfrmPropValueEditor::converter() {
  return [this](const QString& from, const QString& to, double value) {
    editors::TMeasurement& m = MUCB->Measurement();
    m.SetConnected(true);
    const orvando::IOrvando& server = m.Server();
    double basic = 0;
    // Raised as an exception because the converter can answer only a number; when it happens
    // during OK, accept() shows the text and keeps the window open.
    if (!server.TryConvertTo(server.MUnit(from), value, m.BasicUnitID(), basic))
      throw veltrano::Error(QStringLiteral("Число не переводится в выбранную единицу измерения."));
    return server.MUnit(to).Convert(basic, true);
  };
}

// Answers whether a typed number can be expressed in the basic unit. Infinity and NaN are refused
// at once; with no unit, or with the basic unit itself, there is nothing to convert and any finite
// number passes.
bool TfrmPropValueEditor::toBasicFinite(double value) {
  if (!std::isfinite(value)) return false;
  const QString unit = MUCB->ItemUnitID(MUCB->currentIndex());
  if (unit.isEmpty()) return true;
  try {
    editors::TMeasurement& m = MUCB->Measurement();
    if (unit == m.BasicUnitID()) return true;
    // Read once per unit: the check runs on every key.
    if (checkedUnit_.ID() != unit) {
      m.SetConnected(true);
      checkedUnit_ = m.Server().MUnit(unit);
    }
  } catch (const std::exception&) {
    // No units server: the numbers are stored as typed.
    return true;
  }
  // Computed here from the formulas and the factor of the remembered unit, so a key press in the
  // same unit asks the server for no unit data.
  return !core::ConvertByUnitData(0, checkedUnit_.FromBasicFormula(), checkedUnit_.ToBasicFormula(),
                                  checkedUnit_.FromBasicFactor(), value)
              .refused();
}

// The box already shows the new unit when this runs, while the numbers are still in shownUnit_.
// The logic converts between the two.
void TfrmPropValueEditor::unitChosen() {
  const QString to = MUCB->ItemUnitID(MUCB->currentIndex());
  if (!logic_->numbers.ChangeUnit(shownUnit_, to, converter())) {
    // The numbers stay in the unit shown before; the mark tells why.
    for (int i = 0; i < MUCB->count(); ++i)
      if (MUCB->ItemUnitID(i) == shownUnit_) MUCB->setCurrentIndex(i);
    refresh();
    return;
  }
  // Changed only after the conversion succeeded, as it must name the unit the edits are written
  // in.
  shownUnit_ = to;
  showNumbers();
  refresh();
}

// Brings the widgets in line with the logic and changes nothing in it, so it can follow any
// change. The edits' texts, the grid and the unit box are not its work; showNumbers(),
// itemsToGrid() and bindUnit() set those.
void TfrmPropValueEditor::refresh() {
  const PropValueEditorLogic& l = *logic_;
  btnPropDef->setEnabled(l.propDefButtonEnabled());
  {
    const QSignalBlocker quiet(cbContext);
    cbContext->setChecked(l.contextTicked());
  }
  cbContext->setEnabled(l.contextCheckEnabled());
  btnContext->setEnabled(l.contextButtonEnabled());
  // Rebuilt from scratch on each call; without a context the path stays blank.
  contextPath_->Clear();
  if (l.context()) contextPath_->AddList(catalogue::GetObjectPath(l.context()));
  contextPath_->Render();
  imageError->setVisible(l.errorShown());
  imageError->setToolTip(l.numbers.ErrorText());
  rgType->setEnabled(l.formChoiceEnabled());
  rgBoolean->setEnabled(!l.readOnly());
  btnOK->setEnabled(l.okEnabled());
}

void TfrmPropValueEditor::pickDefinition() {
  const catalogue::Session session = catalogue::SessionOf(logic_->owner());
  TPropDef* chosen = uikit::windowOpener().call(kPickPropDef, session, logic_->readOnly() ? 16 : 19,
                                                logic_->definition(), logic_->pickerCondition(),
                                                logic_->pickerVariables(), logic_->ownerIsInstance());
  // Closing the picker without a choice leaves the value as it was.
  if (!chosen) return;
  // The logic comes first, because showDefinition() reads the panel and the entity from it. The
  // unit follows, once shownUnit_ has been set for the new definition, and then the items of the
  // new definition.
  logic_->setDefinition(chosen);
  showDefinition();
  logic_->setDisplayUnit(shownUnit_);
  itemsToGrid();
  refresh();
}

void TfrmPropValueEditor::pickContext() {
  const catalogue::Session session = catalogue::SessionOf(logic_->owner());
  // The manager answers a general object. The cast turns whatever is not a context into null,
  // which is treated like no choice.
  auto* chosen = dynamic_cast<TContext*>(uikit::windowOpener().call(
      kShowContextManager, session, logic_->readOnly() ? 16 : 19, logic_->context()));
  if (!chosen) return;
  logic_->setContext(chosen);
  refresh();
}

void TfrmPropValueEditor::accept() {
  // A double click, the Enter key or a direct call may also lead here, so the button's state is
  // checked again.
  if (!btnOK->isEnabled()) return;
  // Handed over once more, because textEdited reports only typing and would miss a text set by the
  // program.
  logic_->setText(edText->text());
  bool closes = false;
  try {
    // The numbers go with the unit in the box and a way to convert them. A failure is shown and
    // the window stays open with the input intact.
    closes = logic_->ok(MUCB->ItemUnitID(MUCB->currentIndex()), converter());
  } catch (const std::exception& e) {
    core::ShowError(QString::fromUtf8(e.what()));
    return;
  }
  if (!closes) return;
  // The logic may agree to close without a resulting value; the dialog then ends as if cancelled.
  if (logic_->result())
    QDialog::accept();
  else
    QDialog::reject();
}

// Registered on showing and removed on hiding, not in the constructor and destructor, because the
// window is reused and is hidden between edits.
void TfrmPropValueEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  uikit::RegisterDialog(this);
}

void TfrmPropValueEditor::hideEvent(QHideEvent* event) {
  uikit::UnregisterDialog(this);
  QDialog::hideEvent(event);
}

void TfrmPropValueEditor::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The paths are drawn again for the new width of their edits.
  definitionPath_->Render();
  contextPath_->Render();
}

// Runs the editor modally and answers the logic's result, or null when there is none. A value or
// object of another class reaches the logic as null through the casts.
bo::BusinessObject* EditPropValue(int mode, bo::BusinessObject* value, bo::BusinessObject* object) {
  // The pointer turns null by itself when the window is destroyed, so a later call makes a new
  // one.
  static QPointer<TfrmPropValueEditor> window;
  if (!window) {
    // Reused: made over the context of the object it first edits.
    window = new TfrmPropValueEditor(*catalogue::SessionOf(object).context);
    // Goes at the end of the program's loop, as the other reused forms.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
  }
  window->start(std::make_unique<PropValueEditorLogic>(mode, dynamic_cast<TPropValue*>(value),
                                                       dynamic_cast<TPropHavingObject*>(object)));
  window->exec();
  // exec() runs an event loop in which the window may be destroyed, so the pointer is checked
  // again. The logic stays in the window after closing, which is why its result can still be read.
  return window ? window->logic().result() : nullptr;
}

// Reads both texts from the source once, while being built, and does not follow later changes of
// it.
TfrmInhInfo::TfrmInhInfo(bo::BusinessObject* source, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmInhInfo"));
  setWindowTitle(QStringLiteral("Информация об источнике свойства"));
  setProperty("helpContext", kInhInfoHelp);
  auto* layout = new QVBoxLayout(this);
  edKind = new QLineEdit(SourceKindCaption(source), this);
  edKind->setObjectName(QStringLiteral("edKind"));
  edObject = new QLineEdit(SourceText(source), this);
  edObject->setObjectName(QStringLiteral("edObject"));
  for (QLineEdit* e : {edKind, edObject}) {
    core::SetEditEnabled(e, false);
    e->setReadOnly(true);
    // A text longer than the edit then shows its beginning, not its end.
    e->setCursorPosition(0);
    layout->addWidget(e);
  }
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("O&K"), this);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  auto* help = new QPushButton(QStringLiteral("С&правка"), this);
  help->setObjectName(QStringLiteral("btnHelp"));
  row->addWidget(ok);
  row->addWidget(help);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(help, &QPushButton::clicked, this, [] { core::ShowHelpContext(kInhInfoHelp); });
  setMinimumWidth(180);
  resize(360, sizeHint().height());
  // Only the width can be changed by the user. The height comes from the size hint, so this has to
  // follow the building of the layout.
  setFixedHeight(sizeHint().height());
}

void TfrmInhInfo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  uikit::RegisterDialog(this);
}

void TfrmInhInfo::hideEvent(QHideEvent* event) {
  uikit::UnregisterDialog(this);
  QDialog::hideEvent(event);
}

// The dialog lives on the stack and exec() blocks until it is closed, so source needs to exist
// only for the length of this call.
void ShowInhInfo(bo::BusinessObject* source) {
  TfrmInhInfo dialog(source, QApplication::activeWindow());
  dialog.exec();
}

}  // namespace properties

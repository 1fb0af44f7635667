/*
 * Runs the common life of a catalogue editor as a modal dialog over an EditorLogic, which holds
 * the rules and the transaction. The constructor builds the widgets, fill() opens the logic and
 * loads them, and run() shows the dialog and answers the OK flag. While the user types, the name
 * goes to the logic and refresh() updates the OK button. Both OK and cancel end in done(), which
 * copies the controls into the logic if needed and lets CloseLogic decide whether the window may
 * close.
 */
#include "editors/base/EditorDialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/TextLimits.h"
#include "core/widgets/Help.h"
#include "core/widgets/WindowHelpers.h"
#include "editors/base/CloseLogic.h"
#include "editors/base/DescEditor.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/AdminEntries.h"

namespace editors {

// Loading is left to fill(): fillControls and refresh are virtual, and called from this
// constructor they would not reach a derived dialog's versions.
EditorDialog::EditorDialog(std::unique_ptr<EditorLogic> logic, const QString& formName, int helpContext,
                           QWidget* parent)
    : QDialog(parent), logic_(std::move(logic)), helpContext_(helpContext) {
  setObjectName(formName);
  setProperty("helpContext", helpContext);
  const EditorPages frame = AddEditorPages(this);
  auto* layout = frame.layout;
  pages_ = frame.pages;
  tsMain_ = frame.main;
  auto* main = frame.mainLayout;
  mainForm_ = new QFormLayout();
  mainForm_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  edName_ = new QLineEdit(tsMain_);
  edName_->setObjectName(QStringLiteral("edName"));
  core::LimitEditLength(edName_, catalogue::StoredTextLength(u"NameAbleObject", u"Name"));
  auto* nameLabel = new QLabel(QStringLiteral("Наименование"), tsMain_);
  nameLabel->setBuddy(edName_);
  mainForm_->addRow(nameLabel, edName_);
  main->addLayout(mainForm_);
  auto* descLabel = new QLabel(QStringLiteral("Описание"), tsMain_);
  main->addWidget(descLabel);
  pnDesc_ = new QWidget(tsMain_);
  pnDesc_->setObjectName(QStringLiteral("pnDesc"));
  main->addWidget(pnDesc_, 1);

  const CategoryPage category = AddCategoryPage(pages_);
  tsCategory_ = category.page;
  pnCategory_ = category.panel;

  const EditorButtons buttons = AddEditorButtons(this, layout);
  btnOK_ = buttons.ok;
  btnExit_ = buttons.exit;
  btnHelp_ = buttons.help;

  connect(btnOK_, &QPushButton::clicked, this, &EditorDialog::onOk);
  connect(btnExit_, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp_, &QPushButton::clicked, this, [this] { core::ShowHelpContext(helpContext_); });
  connect(edName_, &QLineEdit::textChanged, this, [this](const QString& text) {
    logic_->setName(text);
    refresh();
  });
  // The signal reports focus moves in the whole application, so onFocusChanged has to filter them.
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &EditorDialog::onFocusChanged);
}

// The tab widget enters the layout first and takes all the stretch, so a button row added later to
// the same layout lands below it at its natural height.
EditorPages AddEditorPages(QDialog* dialog) {
  EditorPages p{new QVBoxLayout(dialog), new QTabWidget(dialog), nullptr, nullptr};
  p.pages->setObjectName(QStringLiteral("PageControl"));
  p.layout->addWidget(p.pages, 1);
  p.main = new QWidget(p.pages);
  p.main->setObjectName(QStringLiteral("tsMain"));
  p.mainLayout = new QVBoxLayout(p.main);
  p.pages->addTab(p.main, QStringLiteral("Основные сведения"));
  return p;
}

EditorButtons AddEditorButtons(QWidget* dialog, QBoxLayout* layout) {
  auto* bottom = new QHBoxLayout();
  bottom->addStretch(1);
  EditorButtons b{new QPushButton(QStringLiteral("O&K"), dialog),
                  new QPushButton(QStringLiteral("О&тмена"), dialog),
                  new QPushButton(QStringLiteral("С&правка"), dialog)};
  b.ok->setObjectName(QStringLiteral("btnOK"));
  b.ok->setDefault(true);
  b.exit->setObjectName(QStringLiteral("btnExit"));
  b.help->setObjectName(QStringLiteral("btnHelp"));
  for (QPushButton* button : {b.ok, b.exit, b.help}) bottom->addWidget(button);
  layout->addLayout(bottom);
  return b;
}

// The page is added at once and only its tab is hidden, so showEvent can find it by indexOf and
// reveal it.
CategoryPage AddCategoryPage(QTabWidget* pages) {
  CategoryPage c{new QWidget(pages), nullptr};
  c.page->setObjectName(QStringLiteral("tsCategory"));
  auto* category = new QVBoxLayout(c.page);
  category->setContentsMargins(0, 0, 0, 0);
  c.panel = new QWidget(c.page);
  c.panel->setObjectName(QStringLiteral("pnCategory"));
  (new QVBoxLayout(c.panel))->setContentsMargins(0, 0, 0, 0);
  category->addWidget(c.panel);
  pages->addTab(c.page, QStringLiteral("Доступ"));
  pages->setTabVisible(pages->indexOf(c.page), false);
  return c;
}

// The panel is fetched by name through the window opener. A missing entry and a caught exception
// both come back as null, which showEvent takes as a reason to keep the tab hidden.
QWidget* DockAccessTab(QWidget* panel, TCategoryObject* object, bool editable) {
  try {
    const auto entry = uikit::windowOpener().get(admin::kCreateCategoryPanel);
    return entry ? entry(panel, object, editable) : nullptr;
  } catch (const std::exception&) {
    return nullptr;  // no tab rather than no editor
  }
}

EditorDialog::~EditorDialog() = default;

// Only the states are updated here; the text itself reaches the logic later, through
// collectControls.
void EditorDialog::watch(QLineEdit* edit) {
  connect(edit, &QLineEdit::textChanged, this, [this] { refresh(); });
}

void EditorDialog::fill() {
  setWindowTitle(logic_->caption());
  // Must precede the reads below, since open() is what loads the name and description from the
  // object.
  logic_->open();
  desc_ = CreateDescPanel(pnDesc_, logic_->infoMode(), btnExit_);
  {
    // Without the blocker setText would run the textChanged handler, and so the virtual refresh(),
    // before fillControls has filled the kind's controls.
    const QSignalBlocker block(edName_);
    edName_->setText(logic_->name());
    edName_->setCursorPosition(0);  // a long name shows from its start
  }
  desc_->SetDescText(logic_->description());
  fillControls();
  core::SetEditEnabled(edName_, logic_->editsEnabled());
  refresh();
}

void EditorDialog::refresh() { btnOK_->setEnabled(logic_->okEnabled()); }

// The result of exec() is ignored, as the logic's flag tells whether the changes were kept.
bool EditorDialog::run(WId client) {
  uikit::SetClientWindow(client);
  {
    uikit::DialogRegistration registration(this);
    exec();
  }
  return logic_->okFlag();
}

void EditorDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can get further show events, for instance after being hidden; a second pass would
  // dock another access tab.
  if (shownOnce_) return;
  shownOnce_ = true;
  core::ShowApplicationWindow(this);
  const int categoryIndex = pages_->indexOf(tsCategory_);
  bool access = logic_->accessTabVisible();
  if (access) {
    accessTab_ = DockAccessTab(pnCategory_, logic_->object(), logic_->editsEnabled());
    access = accessTab_ != nullptr;
  }
  pages_->setTabVisible(categoryIndex, access);
  if (logic_->editsEnabled() && pages_->currentWidget() == tsMain_) edName_->setFocus(Qt::OtherFocusReason);
}

// ok() writes the values to the object and sets the OK flag; the commit comes only in done(). If
// it fails, the flag is cleared again and the dialog stays open for another try.
void EditorDialog::onOk() {
  if (!btnOK_->isEnabled()) return;
  collectControls();
  logic_->setName(edName_->text());
  if (desc_) logic_->setDescription(desc_->GetDescText());
  logic_->ok();
  done(QDialog::Accepted);
}

// Cancel, Esc and the window's close button arrive here through reject(). After OK the flag is set
// and the controls have already been collected.
void EditorDialog::done(int result) {
  // A cancel's question sees what was typed.
  if (!logic_->okFlag()) {
    collectControls();
    logic_->setName(edName_->text());
    if (desc_) logic_->setDescription(desc_->GetDescText());
  }
  // Returning without QDialog::done keeps the modal loop of exec() running.
  if (!CloseLogic(*logic_)) return;
  core::HideApplicationWindow();
  QDialog::done(logic_->okFlag() ? QDialog::Accepted : result);
}

// checkingName_ ignores the focus moves that the warning box itself causes.
void EditorDialog::onFocusChanged(QWidget* old, QWidget* now) {
  if (old != edName_ || checkingName_ || !isVisible()) return;
  // Only a move inside this dialog counts; closing or switching windows
  // does not.
  if (!now || now->window() != this) return;
  logic_->setName(edName_->text());
  refresh();
  // Leaving for cancel brings no warning, so an invalid name does not hinder giving up.
  if (now == btnExit_) return;
  // After the focus change is complete, so the box does not interrupt it.
  QTimer::singleShot(0, this, &EditorDialog::checkNameAfterLeaving);
}

void EditorDialog::checkNameAfterLeaving() {
  // The check runs from the event loop, and by then the dialog may have closed or the focus moved
  // on to cancel.
  if (!isVisible() || QApplication::focusWidget() == btnExit_) return;
  checkingName_ = true;
  const bool back = logic_->leaveName(false);
  checkingName_ = false;
  // On another page the name field is hidden, so the focus is left where it is.
  if (back && pages_->currentWidget() == tsMain_) {
    activateWindow();  // the warning box had it
    edName_->setFocus(Qt::OtherFocusReason);
  }
}

// The caller gets the bare widgets and connects them; they belong to the main page.
DocumentRow EditorDialog::addDocumentRow(const QString& removeCaption) {
  auto* row = new QHBoxLayout();
  DocumentRow r{new QLineEdit(mainPage()), new QToolButton(mainPage()),
                new QPushButton(QStringLiteral("Откр&ыть"), mainPage()),
                new QPushButton(removeCaption, mainPage())};
  r.edit->setObjectName(QStringLiteral("edDocum"));
  r.browse->setObjectName(QStringLiteral("btnDocumSelect"));
  r.browse->setText(QStringLiteral("..."));
  r.browse->setToolTip(QStringLiteral("Обзор"));
  r.open->setObjectName(QStringLiteral("btnDocumOpen"));
  r.remove->setObjectName(QStringLiteral("btnDocumDelete"));
  // Push buttons in a dialog are auto-default and would take Enter when focused; this leaves Enter
  // to OK.
  for (QPushButton* b : {r.open, r.remove}) b->setAutoDefault(false);
  row->addWidget(r.edit, 1);
  row->addWidget(r.browse);
  row->addWidget(r.open);
  row->addWidget(r.remove);
  mainForm()->addRow(QStringLiteral("Документ"), row);
  return r;
}

}  // namespace editors

/*
 * Joins Dorvale's window together: the frame owns the data source and builds the section bar and
 * the view over it. Selecting a section in the tree makes the view read its rows into the grid.
 * The command handlers open dialogs that write through the data source, after which tree and grid
 * are both read again. The view's clicked flag, dropped on each load, decides whether a deletion
 * takes one row or the whole section. The bar must be given its view before a selection can load
 * anything.
 */
#include "satellites/dorvale/DorvaleWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

#include "core/widgets/Help.h"
#include "platform/ui/UiService.h"
#include "satellites/dorvale/DorvaleDialogs.h"
#include "satellites/dorvale/DorvaleLogic.h"
#include "satellites/dorvale/FricTable.h"
#include "satellites/shell/Commands.h"

namespace satellites::dorvale {
namespace {

FrameDescription dorvaleDescription() {
  FrameDescription d;
  d.program = Program::Dorvale;
  d.frameTitle = "Вермодан. Коэффициенты трения 1.0.";
  d.appTitle = "Коэффициенты трения";
  d.captionText = "Коэффициенты трения";
  d.workspaceTitle = "Разделы";
  d.menuBarText = "Меню программы";
  d.toolbarText = " ";
  d.aboutText = "Коэффициенты трения 1.0";
  d.toolbar = {cmd::Search, 0,          cmd::ViewMenu,   0, cmd::Add, cmd::Change, cmd::Delete,
               0,           cmd::About, cmd::ContextHelp};
  d.menus = {{"&Файл", {cmd::Exit}},
             {"&Редактор", {cmd::Add, cmd::Change, cmd::Delete}},
             {"&Вид", {kToolbarsPopup, cmd::ViewStatusBar}},
             {"Сервис", {cmd::Search, 0, cmd::Font}},
             {"&?", {cmd::HelpContents, 0, cmd::About}}};
  d.texts = {{cmd::Search, "Поиск"},        {cmd::Change, "Добавить данные"},
             {cmd::Add, "Добавить раздел"}, {cmd::Delete, "Удалить"},
             {cmd::Font, "Шрифт"},          {cmd::ViewStatusBar, "&Status Bar"}};
  return d;
}

}  // namespace

CSectionTreeCtrl::CSectionTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("sectionTree");
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setColumnCount(1);
}

void CSectionTreeCtrl::DeleteAllItems() {
  // Clearing a tree with a selection can signal a selection change; with the guard up OnSelChanged
  // returns at once, so emptying the tree loads no section.
  guard_ = true;
  clear();
  guard_ = false;
}

CSectionBar::CSectionBar(DataSource& source, QWidget* parent) : QTabWidget(parent), source_(source) {
  setObjectName("sectionBar");
  tree_ = new CSectionTreeCtrl(this);
  addTab(tree_, style()->standardIcon(QStyle::SP_DirIcon), "Разделы");
  setTabPosition(QTabWidget::South);
  connect(tree_, &QTreeWidget::itemSelectionChanged, this, &CSectionBar::OnSelChanged);
}

// Appends without clearing, so a reload has to call DeleteAllItems first or the names would stand
// twice. When the names cannot be read, the tree stays as it was.
void CSectionBar::LoadSections() {
  const auto names = LoadSectionNames(source_);
  if (!names) return;
  for (const QString& name : *names) tree_->addTopLevelItem(new QTreeWidgetItem({name}));
}

QStringList CSectionBar::sectionNames() const {
  QStringList names;
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) names << tree_->topLevelItem(i)->text(0);
  return names;
}

void CSectionBar::OnSelChanged() {
  // The view is null until the frame calls setView, so a selection signalled during construction
  // is ignored.
  if (tree_->guard() || !view_) return;
  const auto selected = tree_->selectedItems();
  if (selected.isEmpty()) return;
  view_->LoadSection(selected.first()->text(0));
  tree_->setFocus();
}

CDorvaleView::CDorvaleView(CMainFrame* frame, DataSource& source, CSectionBar* sections)
    : SatelliteView(frame), source_(source), sections_(sections) {
  setObjectName("view");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  grid_ = new QTableWidget(this);
  SetUpFricGrid(grid_, 0, false);
  grid_->setObjectName("grid");
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(grid_);
  // Set by a click on a cell; a row reached with the keyboard alone leaves Delete aimed at the
  // whole section.
  connect(grid_, &QTableWidget::cellClicked, this, [this] { clicked_ = true; });
  frame->setHandler(cmd::Add, [this] { OnAddSection(); });
  frame->setHandler(cmd::Change, [this] { OnEditSection(); });
  frame->setHandler(cmd::Delete, [this] { OnDeleteRows(); });
  frame->setHandler(cmd::Search, [this] { OnSearch(); });
  frame->setHandler(cmd::Font, [this] { OnFont(); });
}

// A section that cannot be read is shown as an empty grid, the same as one without rows. The
// command states come last because they are worked out from the grid's row count: with no rows,
// search, change and delete are disabled.
void CDorvaleView::LoadSection(const QString& name) {
  section_ = name;
  grid_->setRowCount(0);
  const QList<FricRow> rows = LoadSectionRows(source_, name).value_or(QList<FricRow>{});
  grid_->setRowCount(int(rows.size()));
  for (int i = 0; i < rows.size(); ++i) PutFricRow(grid_, i, rows[i]);
  grid_->resizeColumnsToContents();
  clicked_ = false;
  frame_->setCaptionText(name);
  updateCommandStates();
}

void CDorvaleView::updateCommandStates() {
  const auto states = CommandStates(grid_->rowCount());
  // A command the frame does not have comes back as null and is passed over.
  for (auto it = states.cbegin(); it != states.cend(); ++it)
    if (QAction* a = frame_->command(it.key())) a->setEnabled(it.value());
}

// The tree is rebuilt from the table, then the same section is loaded again. If that section was
// just deleted, its name is gone from the tree while the view keeps it and shows no rows.
void CDorvaleView::reloadAfterDialog() {
  sections_->tree()->DeleteAllItems();
  sections_->LoadSections();
  LoadSection(section_);
}

void CDorvaleView::OnAddSection() {
  CSectionGridDlg dlg(155, QString(), {}, this);
  // The callback refers to dlg and runs while the dialog is open, so the section name and rows are
  // those typed at the moment of saving.
  dlg.onSave = [&] { return AppendRows(source_, dlg.sectionName(), dlg.rows()); };
  execDialog(dlg);
  reloadAfterDialog();
}

void CDorvaleView::OnEditSection() {
  if (grid_->rowCount() == 0) return;
  // Saving writes what changed against these rows: never rows that could not be read.
  const auto rows = LoadSectionRows(source_, section_);
  if (!rows) return;
  CSectionGridDlg dlg(154, section_, *rows, this);
  dlg.onSave = [&] { return SaveSectionChanges(source_, dlg.sectionName(), *rows, dlg.rows()); };
  execDialog(dlg);
  reloadAfterDialog();
}

// With no row clicked since the last load, the whole section goes, after a dialog that is given
// its rows. Otherwise one row goes after a yes/no question: with the third of five rows clicked,
// the other four stay.
void CDorvaleView::OnDeleteRows() {
  if (grid_->rowCount() == 0) return;
  if (!clicked_) {
    const auto rows = LoadSectionRows(source_, section_);
    if (!rows) return;
    CDeleteSectionDlg dlg(section_, *rows, this);
    if (execDialog(dlg) != QDialog::Accepted) return;
    if (DeleteSection(source_, section_)) grid_->setRowCount(0);
  } else {
    if (uikit::uiService().messageBox("Удаление записи!", "Удалить?",
                                      uikit::BoxIconQuestion | uikit::BoxYesNo) != uikit::AnswerYes)
      return;
    const auto selected = grid_->selectionModel()->selectedRows();
    // When no row is selected, the current cell's row is used; -1 means there is none either.
    const int row = selected.isEmpty() ? grid_->currentRow() : selected.first().row();
    if (row < 0) return;
    // The clicked row by its id: namesake rows stay.
    DeleteRow(source_, FricRowAt(grid_, row).id);
  }
  // Reached after a failed write too, so the window shows what the table really holds.
  reloadAfterDialog();
}

void CDorvaleView::OnSearch() {
  if (grid_->rowCount() == 0) return;
  CSearchDlg dlg(grid_, this);
  execDialog(dlg);
}

void CDorvaleView::OnFont() {
  const auto font = chooseFont(grid_->font(), this);
  if (!font) return;
  sections_->tree()->setFont(*font);
  grid_->setFont(*font);
  // Column widths were fitted to the old font and have to be measured again.
  grid_->resizeColumnsToContents();
}

CDorvaleFrame::CDorvaleFrame(const ProgramPaths& paths, QWidget* parent)
    : CMainFrame(dorvaleDescription(), paths, parent) {
  // The order matters: the bar and the view both keep a reference to the data source, and the view
  // also takes the finished bar. The bar learns of the view afterwards through setView, since
  // neither can be built with the other already complete.
  source_ = makeDataSource(FricTableSetup());
  sections_ = new CSectionBar(*source_, this);
  setWorkspaceWidget(sections_);
  sections_->LoadSections();
  view_ = new CDorvaleView(this, *source_, sections_);
  sections_->setView(view_);
  setView(view_);
  LoadBarsState();
  view_->OnInitialUpdate();
}

// Mode -1 is read mode: the three editing commands are passed to buildToolbar and the editor menu
// is hidden. Any other mode passes an empty list and shows the menu again. The menu may be null,
// hence the check.
void CDorvaleFrame::SetMode(int mode) {
  CMainFrame::SetMode(mode);
  const bool read = mode == -1;
  buildToolbar(read ? QList<int>{cmd::Add, cmd::Delete, cmd::Change} : QList<int>{});
  if (editorMenu()) editorMenu()->menuAction()->setVisible(!read);
}

std::unique_ptr<CDorvaleFrame> CreateDorvale(const ProgramPaths& paths) {
  return std::make_unique<CDorvaleFrame>(paths);
}

int RunDorvale() {
  return RunSatellite("Dorvale", [](const ProgramPaths& paths) { return CreateDorvale(paths); });
}

}  // namespace satellites::dorvale

/*
 * Shows the program's settings as tabbed pages for measuring units, designation masks, external
 * tools and display fonts. The pages edit fonts_ and tools_ in memory, while a unit binding is
 * made at once. ShowSetupDialog fills the pages through Prepare and runs the dialog; done then
 * rolls fonts and tools back on cancel and passes the outcome to logic_. Widgets and data are kept
 * in step by refill methods, with blocked signals or the showingFont_ flag stopping the refill
 * from being taken for user input. SetupDialogInstance keeps one dialog for repeated showings.
 */
#include "main_window/settings/SetupDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "catalogue/BoldDataModule.h"
#include "catalogue/Session.h"
#include "catalogue/UnitsPresentation.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "core/SharedServices.h"
#include "core/widgets/Help.h"
#include "main_window/settings/SetupDialogButtons.h"
#include "main_window/settings/ToolsDialog.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/Commands.h"
#include "platform/ui/DialogList.h"
#include "units_server/client/OrvandoClient.h"
#include "window_entries/PropertiesEntries.h"

namespace mainwindow {

namespace {

// These are the starting sizes; showFont adds another when a font has a size not listed here.
const QStringList kFontSizes = {"8", "10", "12", "14", "18", "24"};

// Draws each area's name in its own font and colour.
class FontRowDelegate : public QStyledItemDelegate {
 public:
  // The list is held by reference, so edits to the dialog's fonts show at the next repaint. Row
  // numbers index it directly, and At throws for a row beyond its end.
  FontRowDelegate(TTextFontList& fonts, QObject* parent) : QStyledItemDelegate(parent), fonts_(fonts) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const TTextFont& f = fonts_.At(index.row());
    const bool selected = option.state & QStyle::State_Selected;
    p->save();
    // The base class paint is not called, so the background has to be filled here. A selected row
    // uses the palette's highlight pair instead of the area's colour, which might not be legible
    // on the highlight.
    p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    p->setFont(f.font);
    p->setPen(selected ? option.palette.highlightedText().color() : FontQColor(f.color));
    p->drawText(option.rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, index.data().toString());
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Each row is as high as its own font needs, plus two pixels that leave room for the one-pixel
    // offset used in paint.
    const QFontMetrics m(fonts_.At(index.row()).font);
    return {option.rect.width(), m.height() + 2};
  }

 private:
  TTextFontList& fonts_;
};

QAction* makeAction(QWidget* owner, const char* name, const QString& text, const QKeySequence& key) {
  auto* a = new QAction(text, owner);
  a->setObjectName(QString::fromLatin1(name));
  a->setShortcut(key);
  // The units page and the tools page both use Insert. Limiting a shortcut to its page and the
  // page's children keeps the two from clashing, but the action must also be added to that page to
  // work.
  a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  return a;
}

}  // namespace

SetupDialog::SetupDialog(const catalogue::WindowContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
  setObjectName(QStringLiteral("frmSetup"));
  setWindowTitle(QStringLiteral("Настройка"));
  setMinimumSize(470, 276);
  programFolder = QCoreApplication::applicationDirPath();
  // The tools page edits through this function object, so another can be put in its place. It
  // receives -1 for a new entry or the row to change, and returns true when the rows need
  // refilling.
  editToolEntry = [this](int row) { return defaultEditToolEntry(row); };
  auto* layout = new QVBoxLayout(this);
  pc_ = new QTabWidget(this);
  pc_->setObjectName(QStringLiteral("pc"));
  layout->addWidget(pc_, 1);
  buildUnitsPage();
  buildTemplatesPage();
  buildToolsPage();
  buildFontsPage();
  auto* buttons = new QDialogButtonBox(this);
  AddOkExitHelp(this, buttons, 30);
  layout->addWidget(buttons);
  // Connected after the pages are built, because adding the first tab already emits currentChanged
  // and the handler uses widgets of several pages.
  connect(pc_, &QTabWidget::currentChanged, this, [this] {
    QWidget* page = pc_->currentWidget();
    if (page->objectName() == QLatin1String("tsTools")) toolList_->setFocus();
    if (page->objectName() == QLatin1String("tsFonts")) showFont();
    focusMasks();
    updateBindAction();
    UpdateToolActions();
  });

  QFont dialogFont = font();
  // The fonts must be loaded before the list gets rows, since the row delegate looks up a font for
  // each row it measures or draws.
  fonts_.LoadFonts(context_.settings(), dialogFont);
  refreshFontList();
  lbFonts_->setCurrentRow(0);
  showFont();
  resize(640, 420);
}

void SetupDialog::buildUnitsPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("tsMeasurement"));
  auto* layout = new QVBoxLayout(page);
  auto* bar = new QToolBar(page);
  actConnect_ = makeAction(page, "ActionMeasurementConnect",
                           QStringLiteral("Связать измеряемую сущность с единицей измерения"),
                           QKeySequence(Qt::Key_Insert));
  actConnect_->setIcon(style()->standardIcon(QStyle::SP_CommandLink));
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar->addAction(actConnect_);
  // The page needs the action for its shortcut; the tree and the unit list get it further down for
  // their context menus.
  page->addAction(actConnect_);
  layout->addWidget(bar);
  auto* row = new QHBoxLayout;
  layout->addLayout(row, 1);
  entities_ = new QStandardItemModel(this);
  entities_->setHorizontalHeaderLabels({QStringLiteral("Измеряемые сущности")});
  tvEntity_ = new QTreeView(page);
  tvEntity_->setObjectName(QStringLiteral("tvEntity"));
  tvEntity_->setModel(entities_);
  tvEntity_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvEntity_->setContextMenuPolicy(Qt::ActionsContextMenu);
  tvEntity_->addAction(actConnect_);
  row->addWidget(tvEntity_, 1);
  lvMUnits_ = new QTreeWidget(page);
  lvMUnits_->setObjectName(QStringLiteral("lvMUnits"));
  lvMUnits_->setRootIsDecorated(false);
  lvMUnits_->setHeaderLabels(
      {QStringLiteral("Статус"), QStringLiteral("Наименование"), QStringLiteral("Обозначение")});
  lvMUnits_->setContextMenuPolicy(Qt::ActionsContextMenu);
  lvMUnits_->addAction(actConnect_);
  lvMUnits_->header()->resizeSection(0, 50);
  lvMUnits_->header()->resizeSection(1, 150);
  row->addWidget(lvMUnits_, 1);
  pc_->addTab(page, QStringLiteral("Единицы измерения"));
  // The connection has to follow setModel, which gives the view a new selection model.
  connect(tvEntity_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { entityChanged(); });
  connect(lvMUnits_, &QTreeWidget::currentItemChanged, this, [this] { updateBindAction(); });
  // A double click does not go through the action and its enabled state, so bindUnit checks for
  // itself that both sides are chosen.
  connect(lvMUnits_, &QTreeWidget::itemDoubleClicked, this, [this] { bindUnit(); });
  connect(actConnect_, &QAction::triggered, this, [this] { bindUnit(); });
}

void SetupDialog::buildTemplatesPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("tsDP"));
  auto* layout = new QHBoxLayout(page);
  // The group stays empty here; createMaskEditor puts the editor in at each showing.
  gbMasks_ = new QGroupBox(QStringLiteral("Маски для полей шаблонов обозначений"), page);
  gbMasks_->setObjectName(QStringLiteral("gbMasks"));
  (new QVBoxLayout(gbMasks_))->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(gbMasks_, 1);
  cbPrefix_ = new QCheckBox(QStringLiteral("Удалять лидирующий пре&фикс"), page);
  cbPrefix_->setObjectName(QStringLiteral("cbPrefix"));
  layout->addWidget(cbPrefix_, 0, Qt::AlignTop);
  pc_->addTab(page, QStringLiteral("Шаблоны обозначений"));
}

void SetupDialog::buildToolsPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("tsTools"));
  auto* layout = new QVBoxLayout(page);
  auto* bar = new QToolBar(page);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  actAdd_ = makeAction(page, "ActionAdd", QStringLiteral("Создать..."), QKeySequence(Qt::Key_Insert));
  actUpdate_ = makeAction(page, "ActionUpdate", QStringLiteral("Изменить..."), QKeySequence(Qt::Key_F4));
  actDel_ = makeAction(page, "ActionDel", QStringLiteral("Удалить"), QKeySequence(Qt::Key_Delete));
  actAdd_->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
  actUpdate_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  actDel_->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  toolList_ = new QTreeWidget(page);
  toolList_->setObjectName(QStringLiteral("ListView"));
  toolList_->setRootIsDecorated(false);
  toolList_->setHeaderLabels({QStringLiteral("Заголовок"), QStringLiteral("Приложение"),
                              QStringLiteral("Рабочий каталог"), QStringLiteral("Параметры")});
  toolList_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // The toolbar shows the actions, the page makes their shortcuts work, and the list offers them
  // as its context menu.
  for (QAction* a : {actAdd_, actUpdate_, actDel_}) {
    bar->addAction(a);
    page->addAction(a);
    toolList_->addAction(a);
  }
  layout->addWidget(bar);
  layout->addWidget(toolList_, 1);
  pc_->addTab(page, QStringLiteral("Инструменты"));
  connect(toolList_, &QTreeWidget::currentItemChanged, this, [this] { UpdateToolActions(); });
  connect(toolList_, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (actUpdate_->isEnabled()) actUpdate_->trigger();
  });
  connect(actAdd_, &QAction::triggered, this, [this] {
    // Row -1 asks for a new entry. The rows are refilled only if one was stored.
    if (editToolEntry(-1)) fillToolRows();
    UpdateToolActions();
  });
  connect(actUpdate_, &QAction::triggered, this, [this] {
    const int row = toolList_->indexOfTopLevelItem(toolList_->currentItem());
    // With no current item the index is -1, which the editor would take as a request to add, so it
    // is stopped here.
    if (row >= 0 && editToolEntry(row)) fillToolRows();
    UpdateToolActions();
  });
  connect(actDel_, &QAction::triggered, this, [this] {
    const int row = toolList_->indexOfTopLevelItem(toolList_->currentItem());
    // When nothing was removed, the rows and the menu are left as they are.
    if (row < 0 || !SetupLogic::RemoveTool(tools_, row)) return;
    fillToolRows();
    UpdateToolActions();
  });
}

// Returns false on cancel, so the caller leaves the rows alone; otherwise it returns what Store
// reports.
bool SetupDialog::defaultEditToolEntry(int row) {
  const bool adding = row < 0;
  const TToolEntry current = adding ? TToolEntry{} : tools_.Entries().at(row);
  ToolsDialog dialog(current, adding, this);
  uikit::DialogRegistration registration(&dialog);
  // A refused title shows the problem and opens the same dialog object again, so the user can
  // correct the entry instead of starting over.
  while (dialog.exec() == QDialog::Accepted) {
    const TToolEntry entry = dialog.entry();
    const QString problem = tools_.TitleProblem(entry.title, row);
    if (problem.isEmpty()) return tools_.Store(row, entry);
    core::ShowError(problem);
  }
  return false;
}

void SetupDialog::buildFontsPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("tsFonts"));
  auto* layout = new QHBoxLayout(page);
  lbFonts_ = new QListWidget(page);
  lbFonts_->setObjectName(QStringLiteral("lbFonts"));
  // The delegate gets fonts_ while it is still empty; the constructor loads it before adding any
  // rows.
  lbFonts_->setItemDelegate(new FontRowDelegate(fonts_, lbFonts_));
  layout->addWidget(lbFonts_, 1);
  auto* right = new QVBoxLayout;
  layout->addLayout(right, 1);
  pnTitle_ = new QLabel(page);
  pnTitle_->setObjectName(QStringLiteral("pnTitle"));
  pnTitle_->setTextFormat(Qt::PlainText);
  pnTitle_->setFrameShape(QFrame::StyledPanel);
  right->addWidget(pnTitle_);
  cbFontName_ = new QFontComboBox(page);
  cbFontName_->setObjectName(QStringLiteral("cbFontName"));
  right->addWidget(cbFontName_);
  cbFontSize_ = new QComboBox(page);
  cbFontSize_->setObjectName(QStringLiteral("cbFontSize"));
  cbFontSize_->addItems(kFontSizes);
  right->addWidget(cbFontSize_);
  right->addWidget(buildFontStyleBox(page));
  right->addWidget(buildFontEffectsBox(page));
  auto* select = new QPushButton(QStringLiteral("Изменить..."), page);
  select->setObjectName(QStringLiteral("btnSelect"));
  right->addWidget(select);
  right->addStretch();
  pc_->addTab(page, QStringLiteral("Шрифты"));
  // The controls are wired last, when the style and effects boxes have created theirs and the
  // initial filling of the combo boxes can no longer reach the handlers.
  connectFontControls(select);
}

QWidget* SetupDialog::buildFontStyleBox(QWidget* page) {
  auto* styleGroup = new QGroupBox(QStringLiteral("Начертание"), page);
  auto* styleLayout = new QVBoxLayout(styleGroup);
  cbBold_ = new QCheckBox(QStringLiteral("Жирный"), styleGroup);
  cbBold_->setObjectName(QStringLiteral("cbBold"));
  cbItalic_ = new QCheckBox(QStringLiteral("Курсив"), styleGroup);
  cbItalic_->setObjectName(QStringLiteral("cbItalic"));
  styleLayout->addWidget(cbBold_);
  styleLayout->addWidget(cbItalic_);
  return styleGroup;
}

QWidget* SetupDialog::buildFontEffectsBox(QWidget* page) {
  auto* effects = new QGroupBox(QStringLiteral("Видоизменение"), page);
  auto* effectsLayout = new QVBoxLayout(effects);
  cbStrikeOut_ = new QCheckBox(QStringLiteral("Зачеркнутый"), effects);
  cbStrikeOut_->setObjectName(QStringLiteral("cbStrikeOut"));
  cbUnderline_ = new QCheckBox(QStringLiteral("Подчеркнутый"), effects);
  cbUnderline_->setObjectName(QStringLiteral("cbUnderline"));
  effectsLayout->addWidget(cbStrikeOut_);
  effectsLayout->addWidget(cbUnderline_);
  auto* colorLabel = new QLabel(QStringLiteral("Ц&вет"), effects);
  cbFontColor_ = new QComboBox(effects);
  cbFontColor_->setObjectName(QStringLiteral("cbFontColor"));
  colorLabel->setBuddy(cbFontColor_);
  for (const TFontColor& c : FontColors()) {
    QPixmap swatch(12, 12);
    swatch.fill(FontQColor(c.value));
    // The stored colour value travels as item data: showFont finds the row by it, and the change
    // handler writes it back to the font.
    cbFontColor_->addItem(QIcon(swatch), c.name, c.value);
  }
  effectsLayout->addWidget(colorLabel);
  effectsLayout->addWidget(cbFontColor_);
  return effects;
}

// Each control writes its one property into the chosen font, then refreshFontList redraws the
// list. That refresh sets the controls again through showFont, and the showingFont_ test keeps
// this from starting another round.
void SetupDialog::connectFontControls(QPushButton* select) {
  connect(lbFonts_, &QListWidget::currentRowChanged, this, [this] { showFont(); });
  connect(cbFontName_, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
    if (TTextFont* t = chosenFont(); t && !showingFont_) {
      t->font.setFamily(f.family());
      refreshFontList();
    }
  });
  connect(cbFontSize_, &QComboBox::currentTextChanged, this, [this](const QString& size) {
    // Text that is empty or not a number converts to 0 and is ignored, so the font keeps its size.
    if (TTextFont* t = chosenFont(); t && !showingFont_ && size.toInt() > 0) {
      t->font.setPointSize(size.toInt());
      refreshFontList();
    }
  });
  connect(cbFontColor_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (TTextFont* t = chosenFont(); t && !showingFont_ && i >= 0) {
      t->color = cbFontColor_->itemData(i).toInt();
      refreshFontList();
    }
  });
  // The four check boxes differ only in the QFont setter they call, so the setter is passed as a
  // member pointer and copied into the slot.
  const auto styleBox = [this](QCheckBox* box, void (QFont::*set)(bool)) {
    connect(box, &QCheckBox::toggled, this, [this, set](bool on) {
      if (TTextFont* t = chosenFont(); t && !showingFont_) {
        (t->font.*set)(on);
        refreshFontList();
      }
    });
  };
  styleBox(cbBold_, &QFont::setBold);
  styleBox(cbItalic_, &QFont::setItalic);
  styleBox(cbUnderline_, &QFont::setUnderline);
  styleBox(cbStrikeOut_, &QFont::setStrikeOut);
  // Replaces the whole font in one step, unlike the controls above. The area's colour stays, as it
  // is kept outside the QFont.
  const auto chooseFont = [this] {
    TTextFont* t = chosenFont();
    if (!t) return;
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, t->font, this);
    if (!ok) return;
    t->font = f;
    refreshFontList();
  };
  connect(select, &QPushButton::clicked, this, chooseFont);
  connect(lbFonts_, &QListWidget::itemDoubleClicked, this, chooseFont);
}

// The pointer leads into fonts_ itself, so writing through it edits the setting; do not keep it
// past a reload of the list. It is null when no row is current.
TTextFont* SetupDialog::chosenFont() {
  const int row = lbFonts_->currentRow();
  return row >= 0 && row < fonts_.Count() ? &fonts_.At(row) : nullptr;
}

void SetupDialog::refreshFontList() {
  // Must be read before the list is cleared. With no current row, -1 becomes 0 and the first area
  // is chosen.
  const int row = std::max(0, lbFonts_->currentRow());
  // Clearing and selecting would otherwise emit currentRowChanged while the list is half built. As
  // the signal is blocked, showFont is called by hand at the end.
  const QSignalBlocker block(lbFonts_);
  // Rows are made anew rather than repainted, so their heights are measured again after a font or
  // size change.
  lbFonts_->clear();
  lbFonts_->addItems(TTextFontList::AreaNames());
  lbFonts_->setCurrentRow(row);
  showFont();
}

void SetupDialog::showFont() {
  TTextFont* t = chosenFont();
  if (!t) return;
  // The setters below emit the same signals as a user's edit. While the flag is up the handlers
  // ignore them; there must be no return before it is lowered.
  showingFont_ = true;
  pnTitle_->setText(lbFonts_->currentItem()->text());
  cbBold_->setChecked(t->font.bold());
  cbItalic_->setChecked(t->font.italic());
  cbUnderline_->setChecked(t->font.underline());
  cbStrikeOut_->setChecked(t->font.strikeOut());
  // A family missing from the system leaves the box without a choice. The font itself is not
  // touched, so the stored name survives.
  const int name = cbFontName_->findText(t->font.family());
  if (name >= 0)
    cbFontName_->setCurrentIndex(name);
  else
    cbFontName_->setCurrentIndex(-1);
  cbFontColor_->setCurrentIndex(cbFontColor_->findData(t->color));
  const QString size = QString::number(t->font.pointSize());
  // A size of 9, for example, is not among 8, 10, 12 and the rest, so it gets an item of its own
  // at the row SizeInsertRow gives. The item stays in the box for the areas shown later.
  if (cbFontSize_->findText(size) < 0) {
    QStringList sizes;
    for (int i = 0; i < cbFontSize_->count(); ++i) sizes << cbFontSize_->itemText(i);
    cbFontSize_->insertItem(SetupLogic::SizeInsertRow(sizes, size.toInt()), size);
  }
  cbFontSize_->setCurrentIndex(cbFontSize_->findText(size));
  showingFont_ = false;
}

// May be called before or after LoadTools: the menu is filled here from the present entries, and
// fillToolRows fills it again when they change.
void SetupDialog::SetToolsMenu(QMenu* menu) {
  toolsMenu_ = menu;
  fillToolsMenu();
  UpdateToolActions();
}

void SetupDialog::LoadTools() {
  tools_.LoadTools(context_.settings());
  fillToolRows();
  if (toolList_->topLevelItemCount() > 0) toolList_->setCurrentItem(toolList_->topLevelItem(0));
  UpdateToolActions();
}

void SetupDialog::fillToolRows() {
  // The index is taken before the clearing, which would lose the current item.
  const int row = toolList_->indexOfTopLevelItem(toolList_->currentItem());
  toolList_->clear();
  for (const TToolEntry& e : tools_.Entries())
    new QTreeWidgetItem(toolList_, {e.title, e.program, e.workDir, e.params});
  // The former row stays current where possible. After deleting row 2 of three, two rows remain
  // and the clamp gives 1, the new last row; with no former row, -1 gives 0. An empty list is
  // skipped, since the clamp would have its upper bound below the lower.
  if (toolList_->topLevelItemCount() > 0)
    toolList_->setCurrentItem(
        toolList_->topLevelItem(std::clamp(row, 0, toolList_->topLevelItemCount() - 1)));
  fillToolsMenu();
}

void SetupDialog::fillToolsMenu() {
  if (!toolsMenu_) return;
  // Clearing also deletes the actions the menu owns, and their connections go with them.
  toolsMenu_->clear();
  for (const TToolEntry& e : tools_.Entries()) {
    QAction* a = toolsMenu_->addAction(e.title);
    core::SetActionHelpContext(a, 182);
    // The slot keeps a copy of the title, as a reference to the entry could dangle once the list
    // changes. It looks the entry up when triggered and so runs it with its present program and
    // parameters.
    const QString title = e.title;
    connect(a, &QAction::triggered, this, [this, title] {
      for (const TToolEntry& entry : tools_.Entries())
        if (entry.title == title && !ToolsLogic::RunTool(entry, programFolder))
          core::ShowError(QStringLiteral("Не удалось запустить программу\n%1")
                              .arg(ToolsLogic::ToolFile(entry, programFolder)));
    });
  }
}

// Needed after a change of tab, row or entry list. The visibility of the menu is settled here,
// while fillToolsMenu only replaces its entries.
void SetupDialog::UpdateToolActions() {
  const bool edit = ToolsLogic::EditEnabled(isVisible(), pc_->currentWidget()->objectName() == "tsTools",
                                            toolList_->currentItem() != nullptr);
  actDel_->setEnabled(edit);
  actUpdate_->setEnabled(edit);
  actAdd_->setEnabled(true);
  if (toolsMenu_) toolsMenu_->menuAction()->setVisible(tools_.MenuVisible());
}

// The old nature and both lists are emptied before the tree is filled, because selecting the first
// entity below runs entityChanged, which already uses the new session's data.
void SetupDialog::Prepare(const catalogue::Session& session) {
  logic_.SetSession(session);
  logic_.ClearNature();
  lvMUnits_->clear();
  entities_->removeRows(0, entities_->rowCount());
  try {
    // Without a units service or its server the tree stays empty, and the other pages are still
    // prepared.
    if (auto* units = context_.units(); units && units->Server()) {
      catalogue::FillEntityTree(*units->Server(), *entities_, QString());
      entities_->setHorizontalHeaderLabels({QStringLiteral("Измеряемые сущности")});
      tvEntity_->expandToDepth(0);
      // Making the first entity current loads its units through the currentChanged connection.
      if (entities_->rowCount() > 0) tvEntity_->setCurrentIndex(entities_->index(0, 0));
    }
  } catch (...) {
    // The units server is not there: the tree stays as far as it got.
  }
  updateBindAction();
  createMaskEditor();
  // The designation page is hidden outside the editing mode, so editing_ must be set before this
  // method runs.
  pc_->setTabVisible(pc_->indexOf(findChild<QWidget*>(QStringLiteral("tsDP"))), editing_);
  // Kept so that done can tell whether the user changed the box during this showing.
  prefixAtShow_ = logic_.PrefixSetting();
  cbPrefix_->setChecked(prefixAtShow_);
  // Comes before the user can edit anything: done relies on logic_ to give back this state of
  // fonts and tools on cancel.
  logic_.Opened(fonts_, tools_);
}

// The group holds one mask editor, made anew at each showing: it edits
// only in the editing mode.
void SetupDialog::createMaskEditor() {
  delete maskEditor_;
  TPropDef* masks = logic_.MaskDefinition();
  // The editor panel is obtained by key from the window opener. If the panel or the mask
  // definition is absent, no editor is made.
  const auto dock = uikit::windowOpener().get(properties::kDockEnumsPanel);
  if (!masks || !dock) return;
  // The callback that makes new masks captures the bare pointer, so the definition must outlive
  // the editor.
  maskEditor_ = dock(editing_ ? 11 : 0, gbMasks_, masks, QStringLiteral("items"),
                     [masks] { return SetupLogic::NewMask(masks); });
  focusMasks();
}

// On the designation templates page the masks have the focus.
void SetupDialog::focusMasks() {
  // Runs both on a tab change and after a new editor is made, and the focus must not move to a
  // page that is not in front.
  if (!maskEditor_ || pc_->currentWidget()->objectName() != QLatin1String("tsDP")) return;
  if (auto* grid = maskEditor_->findChild<QWidget*>(QStringLiteral("grdEnums"))) grid->setFocus();
}

void SetupDialog::ShowSetupDialog(const catalogue::Session& session, std::function<void(bool)> accepted) {
  // The callback is stored before the dialog runs, as done calls it while exec is still under way.
  accepted_ = std::move(accepted);
  // The designation templates page follows the program's editing mode.
  editing_ = uikit::EditingMode();
  // Prepare reads editing_, so the mode has to be taken first.
  Prepare(session);
  uikit::DialogRegistration registration(this);
  logic_.BeginEditing();
  exec();
}

// QDialog leads both OK and cancel through here, which makes it the one place to settle the
// outcome.
void SetupDialog::done(int result) {
  // Compared with the state at showing: a box that was clear and is now ticked gives true, and one
  // ticked and cleared again gives false.
  prefixChanged_ = cbPrefix_->isChecked() != prefixAtShow_;
  if (result != QDialog::Accepted) {
    // Fonts and tools go back to what they were when the dialog opened.
    logic_.Cancelled(fonts_, tools_);
    // The restored lists have to be shown again, as the dialog object is reused. Refilling the
    // tool rows also puts the tools menu back.
    fillToolRows();
    refreshFontList();
  }
  // Called for both outcomes and after the rollback, so on cancel it receives the restored fonts
  // and tools.
  logic_.Closed(result == QDialog::Accepted, fonts_, tools_, context_.settings(), cbPrefix_->isChecked());
  QDialog::done(result);
  // The caller is told after the dialog has closed, and only on acceptance; the argument says
  // whether the prefix setting changed.
  if (result == QDialog::Accepted && accepted_) accepted_(prefixChanged_);
}

// Runs when another entity becomes current, and again from bindUnit to show a new binding.
void SetupDialog::entityChanged() {
  const QModelIndex index = tvEntity_->currentIndex();
  try {
    auto* units = context_.units();
    if (index.isValid() && units && units->Server()) {
      const orvando::IOrvando& server = *units->Server();
      const QString id = index.data(catalogue::ItemIDRole).toString();
      QString natureID;
      std::vector<TUnitRow> rows;
      // On failure logic_ is not given the new rows, and the list keeps its present content.
      if (SetupLogic::NatureUnits(server, id, index.data(catalogue::ItemKindRole).toInt(), natureID, rows)) {
        logic_.ShowNature(natureID, std::move(rows));
        const QString bound = catalogue::ReadUnitBinding(context_.settings(), id);
        // The marking works on the rows ShowNature has just set, so the two calls cannot be
        // swapped.
        logic_.MarkUnits(bound);
        // Refilling and selecting would fire currentItemChanged several times; updateBindAction is
        // called once at the end instead.
        const QSignalBlocker block(lvMUnits_);
        // Refill only when the nature changed: the items stay otherwise.
        if (lvMUnits_->topLevelItemCount() != int(logic_.Rows().size()) ||
            (lvMUnits_->topLevelItemCount() > 0 &&
             lvMUnits_->topLevelItem(0)->data(0, catalogue::ItemIDRole) != logic_.Rows().front().id)) {
          lvMUnits_->clear();
          for (const TUnitRow& r : logic_.Rows()) {
            auto* item = new QTreeWidgetItem(lvMUnits_, {r.status, r.name, r.designation});
            item->setData(0, catalogue::ItemIDRole, r.id);
            item->setData(0, catalogue::ItemBasicRole, r.basic ? 1 : 0);
          }
        }
        // The status texts are renewed even when the items were kept, because two entities of one
        // nature can be bound to different units.
        for (int i = 0; i < lvMUnits_->topLevelItemCount(); ++i)
          lvMUnits_->topLevelItem(i)->setText(0, logic_.Rows().at(i).status);
        // A negative row means the bound unit is not in the list, and the current item is then
        // left alone.
        const int row = logic_.BoundRow(bound);
        if (row >= 0) lvMUnits_->setCurrentItem(lvMUnits_->topLevelItem(row));
      }
    }
  } catch (...) {
    // A nature that cannot be read: the list keeps what it showed.
  }
  updateBindAction();
}

void SetupDialog::bindUnit() {
  const QModelIndex index = tvEntity_->currentIndex();
  QTreeWidgetItem* row = lvMUnits_->currentItem();
  if (!index.isValid() || !row) return;
  // The binding is made at once, without waiting for OK.
  catalogue::BindEntityUnit(index.data(catalogue::ItemIDRole).toString(),
                            row->data(0, catalogue::ItemIDRole).toString());
  // Reads the binding back from the settings, so the status column shows what was really stored.
  entityChanged();
}

// Has to be called by hand after code that changes the unit list with its signals blocked.
void SetupDialog::updateBindAction() {
  actConnect_->setEnabled(
      SetupLogic::BindEnabled(tvEntity_->currentIndex().isValid(), lvMUnits_->currentItem() != nullptr));
}

// A returned reference is good only until a call with another context or store replaces the
// dialog, so callers should ask again rather than keep it.
SetupDialog& SetupDialogInstance(const catalogue::WindowContext& context) {
  // The guarded pointer becomes null when the dialog is deleted, whether below or at quitting, so
  // the next test sees that a new one is needed.
  static QPointer<SetupDialog> dialog;
  static core::TBORegistry* registry = nullptr;
  static unsigned long long madeFor = 0;
  // The dialog keeps the context it was made with and reads its settings
  // store when made: another context (by its serial: a new one may stand
  // where a freed one stood), or another store, needs a new dialog.
  if (dialog && (madeFor != context.serial() || registry != &context.settings())) delete dialog.data();
  if (!dialog) {
    madeFor = context.serial();
    registry = &context.settings();
    dialog = new SetupDialog(context);
    // Closing must only hide the dialog, as the same object is shown again next time.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // The dialog has no parent to delete it, and a widget must be gone before the application
    // object is.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, dialog, &QObject::deleteLater);
  }
  return *dialog;
}

}  // namespace mainwindow

/*
 * Builds the pages of the assortment dialog and keeps them in step with SortamentEditorLogic,
 * which decides what is ticked, allowed and changed. The constructor only creates widgets;
 * fillControls puts the data in and adds the size panel. After that each handler calls the logic
 * and then reads the result back, through showPart for shape and processing or ReloadLinks for the
 * material links, and refresh sets the actions. links_ runs parallel to the rows of bgMake_, so a
 * row number is enough to find its link. The two entry functions at the end open the transaction
 * level, fill the dialog and run it.
 */
#include "sortament_editor/SortamentEditor.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/UndoManager.h"
#include "core/widgets/GridHelpers.h"
#include "core/widgets/Help.h"
#include "core/widgets/WindowHelpers.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/MenuTools.h"
#include "sortament_editor/SortamentTSV.h"

namespace editors {

namespace {

constexpr int kHelpContext = core::help::SortamentEditor;
using Part = SortamentEditorLogic::Part;

// Accepts null, so that the callers can pass a document getter's result directly; a missing
// document shows as an empty text.
QString nameOf(TGOST* document) { return document ? document->Get_Name() : QString(); }

}  // namespace

// The order of the build calls matters: the pages go in at fixed positions 1 and 2, and the hidden
// one is appended after them. The main page is made current last, once the tabs are in place.
TfrmSortamentEditor::TfrmSortamentEditor(std::unique_ptr<SortamentEditorLogic> logic, QWidget* parent)
    : EditorDialog(std::move(logic), QStringLiteral("frmSortamentEditor"), kHelpContext, parent) {
  resize(680, 520);
  buildMain();
  buildSizes();
  buildMaterials();
  buildSelectTU();
  pages()->setCurrentWidget(mainPage());
}

TfrmSortamentEditor::~TfrmSortamentEditor() = default;

void TfrmSortamentEditor::buildMain() {
  edDocum_ = new QLineEdit(mainPage());
  edDocum_->setObjectName(QStringLiteral("edDocum"));
  mainForm()->addRow(QStringLiteral("Документ"), edDocum_);
  // The part's value is the index into parts_, which has two places; fillControls also reaches
  // them as 0 and 1.
  parts_[SortamentEditorLogic::ShapePart] = buildPart(
      SortamentEditorLogic::ShapePart, QStringLiteral("Фор&ма"), "gbShape", "cbShape", "edShape", "btnShape");
  parts_[SortamentEditorLogic::ProcessingPart] =
      buildPart(SortamentEditorLogic::ProcessingPart, QStringLiteral("О&бработка"), "gbProcessing",
                "cbProcessing", "edProcessing", "btnProcessing");
}

TfrmSortamentEditor::PartRow TfrmSortamentEditor::buildPart(Part part, const QString& caption,
                                                            const char* box, const char* tick,
                                                            const char* edit, const char* browse) {
  auto* group = new QGroupBox(mainPage());
  group->setObjectName(QString::fromLatin1(box));
  auto* row = new QHBoxLayout(group);
  PartRow r{new QCheckBox(caption, group), new QLineEdit(group), new QToolButton(group)};
  r.tick->setObjectName(QString::fromLatin1(tick));
  r.edit->setObjectName(QString::fromLatin1(edit));
  r.browse->setObjectName(QString::fromLatin1(browse));
  r.browse->setText(QStringLiteral("..."));
  r.browse->setToolTip(QStringLiteral("Обзор"));
  row->addWidget(r.tick);
  row->addWidget(r.edit, 1);
  row->addWidget(r.browse);
  mainForm()->addRow(group);
  // clicked and not toggled: showPart sets the tick from the logic, and that must not run onTick
  // again.
  connect(r.tick, &QCheckBox::clicked, this, [this, part] { onTick(part); });
  connect(r.browse, &QToolButton::clicked, this, [this, part] { onBrowse(part); });
  return r;
}

void TfrmSortamentEditor::buildSizes() {
  tsSize_ = new QWidget(pages());
  tsSize_->setObjectName(QStringLiteral("tsSize"));
  (new QVBoxLayout(tsSize_))->setContentsMargins(0, 0, 0, 0);
  pages()->insertTab(1, tsSize_, QStringLiteral("Типоразмеры"));
}

void TfrmSortamentEditor::buildMaterials() {
  tsMaterial_ = new QWidget(pages());
  tsMaterial_->setObjectName(QStringLiteral("tsMaterial"));
  auto* layout = new QVBoxLayout(tsMaterial_);
  layout->setContentsMargins(0, 0, 0, 0);
  bgMake_ = MakeRowGrid(tsMaterial_, "bgMake",
                        {QStringLiteral("Материал"), QStringLiteral("ГОСТ"), QStringLiteral("ГОСТ на ТУ")},
                        {2.0, 1.0, 1.0});
  // Called after the grid is made, because the actions are added to it, and before the grid joins
  // the layout, so that the toolbar comes out above it.
  buildMaterialActions(tsMaterial_);
  layout->addWidget(bgMake_, 1);
  pages()->insertTab(2, tsMaterial_, QStringLiteral("Изготавливается из..."));
  // The actions depend on the selected link, so every move of the current cell sets them anew.
  connect(bgMake_, &QTableWidget::currentCellChanged, this, [this] { refresh(); });
  // A double click takes the same route as the action and does nothing while the action is
  // disabled.
  connect(bgMake_, &QTableWidget::cellDoubleClicked, this, [this] {
    if (ActionInformMat->isEnabled()) ActionInformMat->trigger();
  });
}

// Owned by the page, so that their keys act only there (the size panel has
// its own Ins and F3).
void TfrmSortamentEditor::buildMaterialActions(QWidget* page) {
  ActionInformMat = uikit::MakeAction(page, "ActionInformMat", QStringLiteral("Подробнее о материале..."),
                                      Qt::Key_F3, nullptr);
  ActionAddMake = uikit::MakeAction(page, "ActionAddMake", QStringLiteral("Новый материал или группа..."),
                                    Qt::Key_Insert, nullptr);
  ActionDeleteMake =
      uikit::MakeAction(page, "ActionDeleteMake", QStringLiteral("Удалить связь с материалом"), {}, nullptr);
  ActionUpdateTU = uikit::MakeAction(page, "ActionUpdateTU", QStringLiteral("Сменить ГОСТ на ТУ..."),
                                     QKeySequence(Qt::ALT | Qt::Key_D), nullptr);
  // Parallel to the list of actions in the loop below: 116 goes to ActionInformMat, 115 to
  // ActionAddMake, 124 to ActionDeleteMake, 117 to ActionUpdateTU. A new action needs its number
  // at the same position.
  const int icons[] = {116, 115, 124, 117};
  auto* bar = new QToolBar(page);
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setIconSize(QSize(16, 16));
  int i = 0;
  for (QAction* a : {ActionInformMat, ActionAddMake, ActionDeleteMake, ActionUpdateTU}) {
    a->setIcon(uikit::ImageIcon(uikit::ImageList::Actions, icons[i++]));
    bar->addAction(a);
    bgMake_->addAction(a);
  }
  static_cast<QVBoxLayout*>(page->layout())->addWidget(bar);
  connect(ActionInformMat, &QAction::triggered, this,
          [this] { sortamentLogic().informMaterial(currentLink()); });
  // The three changing actions reload the grid afterwards whether or not the logic changed
  // anything; ActionInformMat only shows and needs no reload.
  connect(ActionAddMake, &QAction::triggered, this, [this] {
    sortamentLogic().addMaterials(pnSelectTU_);
    ReloadLinks();
  });
  connect(ActionDeleteMake, &QAction::triggered, this, [this] {
    sortamentLogic().deleteLink(currentLink());
    ReloadLinks();
  });
  connect(ActionUpdateTU, &QAction::triggered, this, [this] {
    sortamentLogic().updateTU(currentLink());
    ReloadLinks();
  });
}

// Makes the panel for choosing the technical-conditions document. It sits on a page whose tab is
// hidden, and ActionAddMake hands it to addMaterials.
void TfrmSortamentEditor::buildSelectTU() {
  tsDummy_ = new QWidget(pages());
  tsDummy_->setObjectName(QStringLiteral("tsDummy"));
  auto* layout = new QVBoxLayout(tsDummy_);
  pnSelectTU_ = new QWidget(tsDummy_);
  pnSelectTU_->setObjectName(QStringLiteral("pnSelectTU"));
  auto* row = new QHBoxLayout(pnSelectTU_);
  auto* label = new QLabel(QStringLiteral("ГОСТ на ТУ для выбранных материалов"), pnSelectTU_);
  edTU_ = new QLineEdit(pnSelectTU_);
  edTU_->setObjectName(QStringLiteral("edTU"));
  btnSelectTU_ = new QPushButton(QStringLiteral("..."), pnSelectTU_);
  btnSelectTU_->setObjectName(QStringLiteral("btnSelectTU"));
  btnSelectTU_->setToolTip(QStringLiteral("Обзор"));
  // Push buttons in a dialog are auto-default, and Enter could press this one instead of the
  // dialog's own default.
  btnSelectTU_->setAutoDefault(false);
  row->addWidget(label);
  row->addWidget(edTU_, 1);
  row->addWidget(btnSelectTU_);
  layout->addWidget(pnSelectTU_);
  const int index = pages()->addTab(tsDummy_, QString());
  pages()->setTabVisible(index, false);
  connect(btnSelectTU_, &QPushButton::clicked, this, &TfrmSortamentEditor::onSelectTU);
}

// Puts the logic's state into the widgets. The size panel is created here and not in the
// constructor, so sizePanel_ is null until this has run; both entry functions fill the dialog
// before they run it.
void TfrmSortamentEditor::fillControls() {
  SortamentEditorLogic& l = sortamentLogic();
  setWindowTitle(SortamentEditorLogic::caption());
  TSortament* s = l.sortament();
  edDocum_->setText(s ? nameOf(s->Get_gost_SORT()) : QString());
  edTU_->setText(nameOf(l.chosenTU()));
  // These edits only display: shape and processing change through browse, the technical-conditions
  // document through its own button.
  for (QLineEdit* e : {edDocum_, parts_[0].edit, parts_[1].edit, edTU_}) core::SetEditEnabled(e, false);
  for (Part p : {SortamentEditorLogic::ShapePart, SortamentEditorLogic::ProcessingPart}) {
    parts_[p].tick->setEnabled(l.tickEnabled());
    showPart(p);
  }
  // ActionInformMat is left out, so it stays visible when the changing actions are hidden.
  for (QAction* a : {ActionAddMake, ActionDeleteMake, ActionUpdateTU}) a->setVisible(l.changingVisible());
  sizePanel_ = CreateSortamentTSVForm(l.mode(), s, tsSize_);
  tsSize_->layout()->addWidget(sizePanel_);
  ReloadLinks();
}

// Shows what the logic holds and not what was clicked, so a tick or a choice the logic did not
// take over disappears from the screen again.
void TfrmSortamentEditor::showPart(Part part) {
  const SortamentEditorLogic& l = sortamentLogic();
  parts_[part].tick->setChecked(l.ticked(part));
  parts_[part].edit->setText(l.path(part));
  parts_[part].browse->setEnabled(l.browseEnabled(part));
}

void TfrmSortamentEditor::onTick(Part part) {
  sortamentLogic().setTicked(part, parts_[part].tick->isChecked());
  showPart(part);
  // showPart has just set the button's state, so the focus moves on to browsing only if the logic
  // allows it for this part.
  if (parts_[part].browse->isEnabled()) parts_[part].browse->setFocus(Qt::OtherFocusReason);
  refresh();
}

void TfrmSortamentEditor::onBrowse(Part part) {
  sortamentLogic().browse(part);
  showPart(part);
  refresh();
}

void TfrmSortamentEditor::onSelectTU() {
  sortamentLogic().selectTU();
  edTU_->setText(nameOf(sortamentLogic().chosenTU()));
}

// Null when no row is current (row -1) or when the row has no entry in links_; the logic's checks
// in refresh receive that null.
TSortamentMaterial* TfrmSortamentEditor::currentLink() const {
  const int row = bgMake_->currentRow();
  return row >= 0 && row < int(links_.size()) ? links_[size_t(row)] : nullptr;
}

void TfrmSortamentEditor::ReloadLinks() {
  // Taken before links_ is replaced, while the rows still match it. It is compared by address and
  // not dereferenced, because the link may just have been deleted.
  TSortamentMaterial* keep = currentLink();
  links_ = sortamentLogic().links();
  {
    // Resizing the grid and moving the current cell would raise currentCellChanged and run refresh
    // on a half-filled grid. The block ends with the scope, and one refresh follows.
    const QSignalBlocker block(bgMake_);
    bgMake_->setRowCount(int(links_.size()));
    // The former link stays selected wherever it now stands; if it is gone, row 0 is taken. With
    // rows A, B, C and B deleted, no row matches and A becomes current. An empty list gives -1,
    // which clears the current cell.
    int current = links_.empty() ? -1 : 0;
    for (size_t i = 0; i < links_.size(); ++i) {
      TMaterial* m = links_[i]->Get_material();
      const QStringList texts = {m ? m->Get_Name() : QString(), m ? nameOf(m->Get_gost_Mat()) : QString(),
                                 nameOf(links_[i]->Get_gost_TU())};
      // The table owns its items and deletes the one it replaces, so the texts can be set anew on
      // each reload.
      for (int c = 0; c < 3; ++c) bgMake_->setItem(int(i), c, new QTableWidgetItem(texts.at(c)));
      if (links_[i] == keep) current = int(i);
    }
    bgMake_->setCurrentCell(current, 0);
  }
  refresh();
}

// Adds the link actions to what the base class refreshes. Three of them are judged by the current
// link, adding does not depend on one.
void TfrmSortamentEditor::refresh() {
  EditorDialog::refresh();
  if (!bgMake_) return;
  const SortamentEditorLogic& l = sortamentLogic();
  TSortamentMaterial* link = currentLink();
  ActionDeleteMake->setEnabled(l.deleteMakeEnabled(link));
  ActionUpdateTU->setEnabled(l.updateTUEnabled(link));
  ActionInformMat->setEnabled(l.informEnabled(link));
  ActionAddMake->setEnabled(l.addMakeEnabled());
}

namespace {

// The technical-conditions document EditSortament offers again at its next
// call, kept by the object's number (a document deleted meanwhile is gone).
struct ChosenDocument {
  bo::ObjectSystem* system = nullptr;
  qint64 id = 0;
  // A number means something only within the object system it came from, so another system gives
  // null. The cast covers a number that belongs to an object of another type.
  TGOST_TU* resolve(bo::ObjectSystem* now) const {
    if (!system || system != now) return nullptr;
    bo::BusinessObject* o = system->find(id);
    return o && !o->isDeleted() ? dynamic_cast<TGOST_TU*>(o) : nullptr;
  }
};
ChosenDocument& chosenDocument() {
  // One instance for the whole process, made at first use and returned by reference, so that
  // EditSortament's assignment lasts until its next call.
  static ChosenDocument chosen;
  return chosen;
}

}  // namespace

void EditSortament(int mode, TSortament* sortament, WId client) {
  if (!sortament) return;
  // Declared before the dialog and so destroyed after it: the level spans the whole edit. In the
  // information mode it is told not to open one.
  catalogue::TransactionForWindow level(mode != core::EditInfo);
  ChosenDocument& chosen = chosenDocument();
  auto logic = std::make_unique<SortamentEditorLogic>(mode, sortament, chosen.resolve(&sortament->system()));
  // The dialog takes over the logic; this pointer stays valid as long as form lives, which is long
  // enough for the read after run.
  SortamentEditorLogic* l = logic.get();
  TfrmSortamentEditor form(std::move(logic));
  form.fill();
  form.run(client);
  // Without a chosen document the one remembered earlier is kept.
  if (TGOST_TU* document = l->chosenTU()) chosen = ChosenDocument{&sortament->system(), document->id()};
}

void AddSortament(TGOST_SORT* standard) {
  if (!standard) return;
  catalogue::TransactionForWindow level;
  // Made after the level is opened, so that the creation of the new object belongs to the same
  // transaction as its editing. No remembered document is offered here, and none is kept
  // afterwards.
  TSortament* sortament = SortamentEditorLogic::NewSortament(standard);
  TfrmSortamentEditor form(std::make_unique<SortamentEditorLogic>(core::EditAdd, sortament));
  form.fill();
  form.run();
}

}  // namespace editors

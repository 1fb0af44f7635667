/*
 * Lets the user edit a material: its standard, code, applicability and substitutes, each with a
 * condition. The controls pass input to MaterialEditorLogic, and refresh reads the logic back to
 * set what is enabled, visible and ticked. Commands go through runGuarded, which shows an error if
 * one is thrown and then brings the controls up to date. One condition panel serves all the links:
 * shownLink_ names the link whose text it holds, so typed text must be kept before another is
 * shown. EditMaterial and AddMaterial are the entries.
 */
#include "editors/material/MaterialEditorDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/BoldDataModule.h"
#include "catalogue/TextLimits.h"
#include "core/Messages.h"
#include "core/widgets/GridHelpers.h"
#include "core/widgets/Help.h"
#include "core/widgets/WindowHelpers.h"
#include "editors/base/AddLogic.h"
#include "editors/base/DescEditor.h"
#include "editors/delete/DeleteConfirmDialog.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/views/BoldListModel.h"
#include "platform/objsys/views/Handles.h"
#include "platform/ui/WindowPlacement.h"

namespace editors {

namespace {}  // namespace

// The order matters. bindHandles sets the model on the grid that buildSubstitutesPage creates, and
// connectCommands connects to that model, so it has to follow both. loadBounds comes last, so that
// a saved position and size win over the designed size.
MaterialEditorDialog::MaterialEditorDialog(std::unique_ptr<MaterialEditorLogic> logic, QWidget* parent)
    : EditorDialog(std::move(logic), QStringLiteral("frmMaterialEditor"), core::help::MaterialEditor, parent),
      system_(new boviews::TBoldSystemHandle(this)),
      brhMaterial_(new boviews::TBoldReferenceHandle(this)) {
  setMinimumSize(250, 340);
  pages()->widget(0)->setObjectName(QStringLiteral("tsMain"));
  buildDocumentRow();
  buildCodeRow();
  buildSubstitutesPage();
  bindHandles();
  connectCommands();
  resize(520, 440);
  loadBounds();
}

// "Документ".
void MaterialEditorDialog::buildDocumentRow() {
  actionDocumDelete_ = new QAction(QStringLiteral("Убрать"), this);
  actionDocumDelete_->setObjectName(QStringLiteral("ActionDocumDelete"));
  const DocumentRow document = addDocumentRow(actionDocumDelete_->text());
  edDocum_ = document.edit;
  btnDocumSelect_ = document.browse;
  btnDocumOpen_ = document.open;
  btnDocumDelete_ = document.remove;
}

// Code and applicability.
void MaterialEditorDialog::buildCodeRow() {
  auto* codeBox = new QGroupBox(mainPage());
  auto* codeRow = new QHBoxLayout(codeBox);
  codeRow->addWidget(new QLabel(QStringLiteral("Код"), codeBox));
  edCode_ = new QLineEdit(codeBox);
  edCode_->setObjectName(QStringLiteral("edCode"));
  core::LimitEditLength(edCode_, catalogue::StoredTextLength(u"Material", u"Code"));
  btnCodification_ = new QToolButton(codeBox);
  btnCodification_->setObjectName(QStringLiteral("btnCodification"));
  btnCodification_->setText(QStringLiteral("..."));
  btnCodification_->setToolTip(QStringLiteral("Назначить код..."));
  cbAbility_ = new QCheckBox(QStringLiteral("Применяемость"), codeBox);
  cbAbility_->setObjectName(QStringLiteral("cbAbility"));
  codeRow->addWidget(edCode_, 1);
  codeRow->addWidget(btnCodification_);
  codeRow->addWidget(cbAbility_);
  mainForm()->addRow(codeBox);
}

// "Заменители".
void MaterialEditorDialog::buildSubstitutesPage() {
  tsSubs_ = new QWidget(pages());
  tsSubs_->setObjectName(QStringLiteral("tsSubs"));
  auto* subsLayout = new QVBoxLayout(tsSubs_);
  auto* bar = new QToolBar(tsSubs_);
  actionNew_ = new QAction(QStringLiteral("Добавить"), this);
  actionNew_->setObjectName(QStringLiteral("ActionNew"));
  actionNew_->setShortcut(Qt::Key_Insert);
  actionDelete_ = new QAction(QStringLiteral("Удалить"), this);
  actionDelete_->setObjectName(QStringLiteral("ActionDelete"));
  actionDelete_->setShortcut(Qt::Key_Delete);
  actionDelete_->setVisible(false);
  actionInfo_ = new QAction(QStringLiteral("Подробнее..."), this);
  actionInfo_->setObjectName(QStringLiteral("ActionInfo"));
  actionInfo_->setShortcut(Qt::Key_F3);
  for (QAction* a : {actionNew_, actionDelete_, actionInfo_}) {
    // The keys act while the focus is inside this page, so Insert and Delete keep their usual
    // meaning in the edits of the main page.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    bar->addAction(a);
    tsSubs_->addAction(a);
  }
  bgSubs_ = new QTableView(tsSubs_);
  bgSubs_->setObjectName(QStringLiteral("bgSubs"));
  bgSubs_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  bgSubs_->setSelectionBehavior(QAbstractItemView::SelectRows);
  bgSubs_->setSelectionMode(QAbstractItemView::SingleSelection);
  // With this policy the popup menu is made of the grid's own actions, which is why they are added
  // to the grid as well as to the page and toolbar.
  bgSubs_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // The filter watches for the grid's resize, to set the column widths again.
  bgSubs_->installEventFilter(this);
  bgSubs_->addActions({actionNew_, actionDelete_, actionInfo_});
  bar->addSeparator();
  AddGridNavigator(bar, bgSubs_);
  auto* split = new QSplitter(Qt::Vertical, tsSubs_);
  split->addWidget(bgSubs_);
  auto* conditionBox = new QWidget(split);
  auto* conditionLayout = new QVBoxLayout(conditionBox);
  conditionLayout->setContentsMargins(0, 0, 0, 0);
  conditionLayout->addWidget(new QLabel(QStringLiteral("Условие замены"), conditionBox));
  pnBM_ = new QWidget(conditionBox);
  pnBM_->setObjectName(QStringLiteral("pnBM"));
  conditionLayout->addWidget(pnBM_, 1);
  split->addWidget(conditionBox);
  subsLayout->addWidget(bar);
  subsLayout->addWidget(split, 1);
  pages()->insertTab(1, tsSubs_, QStringLiteral("Заменители"));
}

// The list of substitution links and the watch on the material's code.
void MaterialEditorDialog::bindHandles() {
  MaterialEditorLogic* l = &materialLogic();
  // Without a material the system handle is left unset and the reference holds null.
  if (l->material()) system_->SetSystem(&l->material()->system());
  brhMaterial_->SetValue(l->material());
  auto* subs = new boviews::TBoldExpressionHandle(system_, this);
  subs->SetRoot(brhMaterial_);
  subs->SetExpression(MaterialEditorLogic::substitutesExpression());
  blhSubs_ = new boviews::TBoldListHandle(subs, this);
  bgSubs_->setModel(new boviews::TBoldListModel(
      blhSubs_, {{QStringLiteral("Наименование"), QStringLiteral("substitutes.name")}}, this));
  codeWatch_ = new boviews::TBoldExpressionHandle(system_, this);
  codeWatch_->SetRoot(brhMaterial_);
  codeWatch_->SetExpression(QStringLiteral("code"));
  codeWatch_->Value();
  connect(codeWatch_, &boviews::TBoldHandle::changed, this, [this] {
    // A code assigned meanwhile (the codifier) shows at once; the edit's
    // change handler moves the applicability with it.
    const QString code = codeWatch_->Value().value.toString();
    // Setting text moves the cursor to the end, so an equal code, as after the user's own typing,
    // is left alone.
    if (code != edCode_->text()) edCode_->setText(code);
  });
}

void MaterialEditorDialog::connectCommands() {
  MaterialEditorLogic* l = &materialLogic();
  // refresh follows setCode because the applicability may change with the code, and the check box
  // shows what the logic says.
  connect(edCode_, &QLineEdit::textChanged, this, [this](const QString& text) {
    materialLogic().setCode(text);
    refresh();
  });
  connect(cbAbility_, &QCheckBox::toggled, this, [this](bool on) {
    materialLogic().setAbilityChecked(on);
    refresh();
  });
  connect(btnCodification_, &QToolButton::clicked, this, [this, l] {
    // The typed name is passed on first, so that the logic has the current one when it assigns the
    // code.
    l->setName(nameEdit()->text());
    runGuarded([l] { l->assignCode(); });
  });
  connect(btnDocumSelect_, &QToolButton::clicked, this, [this, l] { runGuarded([l] { l->browse(); }); });
  connect(btnDocumOpen_, &QPushButton::clicked, this,
          [this, l] { runGuarded([this, l] { l->openStandard(winId()); }); });
  connect(actionDocumDelete_, &QAction::triggered, this,
          [this, l] { runGuarded([l] { l->removeStandard(); }); });
  connect(btnDocumDelete_, &QPushButton::clicked, actionDocumDelete_, &QAction::trigger);
  connect(actionNew_, &QAction::triggered, this, [this, l] {
    // runGuarded ends by loading the condition again from the link, which would drop text typed
    // but not yet written. The delete command keeps it for the same reason.
    keepCondition();
    runGuarded([l] { l->addSubstitute(); });
  });
  connect(actionDelete_, &QAction::triggered, this, [this, l] {
    keepCondition();
    TSubstitution* link = currentLink();
    runGuarded([l, link] { l->deleteSubstitute(link); });
  });
  connect(actionInfo_, &QAction::triggered, this, [this, l] {
    TSubstitution* link = currentLink();
    runGuarded([this, l, link] { l->showSubstitute(link, winId()); });
  });
  connect(bgSubs_, &QTableView::doubleClicked, this, [this] {
    if (actionInfo_->isEnabled()) actionInfo_->trigger();
  });
  connect(pages(), &QTabWidget::currentChanged, this, [this] {
    materialLogic().setSubstitutesPageActive(pages()->currentWidget() == tsSubs_);
    refresh();
  });
  // Rows can also change through the list handle and not by a command here, so the buttons and the
  // condition panel follow the model itself.
  connect(bgSubs_->model(), &QAbstractItemModel::rowsInserted, this, [this] { refresh(); });
  connect(bgSubs_->model(), &QAbstractItemModel::rowsRemoved, this, [this] { refresh(); });
  connect(bgSubs_->model(), &QAbstractItemModel::modelReset, this, [this] { refresh(); });
  // Moving between widgets inside the panel is not leaving. Losing the focus altogether, as when
  // another program comes to the front, is: then the new widget is null.
  conditionFocusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // Leaving the condition writes it into its link.
    if (old && pnBM_->isAncestorOf(old) && !(now && pnBM_->isAncestorOf(now))) keepCondition();
  });
}

// Saving here covers OK and cancel alike, with the geometry the window had last.
MaterialEditorDialog::~MaterialEditorDialog() { saveBounds(); }

// Answers null when no row is current, when the row lies past the end of the list, or when the
// entry is no TSubstitution. Callers pass that null on to the logic.
TSubstitution* MaterialEditorDialog::currentLink() const {
  const QModelIndex i = bgSubs_->currentIndex();
  const auto& list = blhSubs_->List();
  if (!i.isValid() || i.row() >= int(list.size())) return nullptr;
  return dynamic_cast<TSubstitution*>(list.at(size_t(i.row())));
}

// Meant to run once for a dialog: each run creates another condition panel and connects the row
// handler again.
void MaterialEditorDialog::fillControls() {
  const MaterialEditorLogic& l = materialLogic();
  condition_ = CreateDescPanel(pnBM_, l.infoMode(), exitButton());
  {
    // A signal from here would send the code back to the logic and refresh a dialog that is only
    // half filled.
    const QSignalBlocker quiet(edCode_);
    edCode_->setText(l.code());
  }
  {
    const QSignalBlocker quiet(cbAbility_);
    cbAbility_->setChecked(l.abilityChecked());
  }
  edDocum_->setText(l.standardName());
  // It shows a linked object's name: never typed into.
  core::SetEditEnabled(edDocum_, false);
  core::SetEditEnabled(edCode_, l.editsEnabled());
  actionNew_->setVisible(l.addVisible());
  // The first row becomes current before the handler below is connected, so its condition is shown
  // by the explicit call at the end.
  if (bgSubs_->model()->rowCount() > 0) bgSubs_->setCurrentIndex(bgSubs_->model()->index(0, 0));
  // When this runs, shownLink_ still names the row being left. Going from row A to row B therefore
  // writes the text into A, and showCondition then loads B. In the opposite order A's text would
  // be lost.
  connect(bgSubs_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    keepCondition();
    showCondition();
    refresh();
  });
  showCondition();
}

void MaterialEditorDialog::collectControls() {
  // The condition may still hold unsaved text if its panel has kept the focus until now.
  keepCondition();
  materialLogic().setCode(edCode_->text());
  materialLogic().setAbilityChecked(cbAbility_->isChecked());
}

void MaterialEditorDialog::showCondition() {
  // The link is remembered together with the text, because by the time of the next write the grid
  // may stand on another row.
  shownLink_ = currentLink();
  if (condition_) condition_->SetDescText(MaterialEditorLogic::condition(shownLink_));
}

void MaterialEditorDialog::keepCondition() {
  // A link can be deleted while the panel still shows it, so it is tested before writing. Without
  // this the text would go into a deleted object.
  if (!condition_ || !shownLink_ || !materialLogic().conditionEditable() || shownLink_->isDeleted()) return;
  MaterialEditorLogic::setCondition(shownLink_, condition_->GetDescText());
}

// After an error the controls are still reloaded, since the action may have changed something
// before it failed. Errors of other types are not caught here.
void MaterialEditorDialog::runGuarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const veltrano::Error& e) {
    core::ShowError(e.message());
  }
  edDocum_->setText(materialLogic().standardName());
  // After the first substitute is added, or when a deletion leaves no current row, the first row
  // is taken so that the commands have a link to work on.
  if (!bgSubs_->currentIndex().isValid() && bgSubs_->model()->rowCount() > 0)
    bgSubs_->setCurrentIndex(bgSubs_->model()->index(0, 0));
  showCondition();
  refresh();
}

void MaterialEditorDialog::refresh() {
  EditorDialog::refresh();
  const MaterialEditorLogic& l = materialLogic();
  {
    // The box is set from the logic here. Unblocked, a change would call the toggle handler, which
    // calls refresh again.
    const QSignalBlocker quiet(cbAbility_);
    cbAbility_->setChecked(l.abilityChecked());
  }
  cbAbility_->setEnabled(l.abilityEnabled());
  btnCodification_->setEnabled(l.codificationEnabled());
  btnDocumSelect_->setEnabled(l.browseEnabled());
  btnDocumOpen_->setEnabled(l.openEnabled());
  actionDocumDelete_->setEnabled(l.removeEnabled());
  btnDocumDelete_->setEnabled(l.removeEnabled());
  actionNew_->setEnabled(l.addEnabled());
  actionDelete_->setEnabled(l.deleteEnabled());
  actionDelete_->setVisible(l.deleteVisible());
  actionInfo_->setEnabled(l.infoEnabled());
  if (condition_) {
    const bool editable = l.conditionEditable();
    // Read-only it also loses its popup menu; with no rows it is empty.
    condition_->SetEditable(editable, !editable);
    if (l.substituteCount() == 0) {
      // Forgetting the link along with the text keeps a later keepCondition from writing the
      // emptied panel into it.
      shownLink_ = nullptr;
      condition_->SetDescText(QString());
    }
  }
}

void MaterialEditorDialog::done(int result) {
  // When the dialog closes without OK, the category changes are noted before the base class
  // finishes the closing.
  if (!materialLogic().okFlag()) materialLogic().noteCategoryChanges();
  EditorDialog::done(result);
}

bool MaterialEditorDialog::eventFilter(QObject* watched, QEvent* event) {
  // Equal shares of the grid's own width, known once it is laid out.
  if (watched == bgSubs_ && event->type() == QEvent::Resize) core::SetGridColumnWidths(bgSubs_, {});
  // The resize event is only observed: the base class still decides whether it goes on to the
  // grid.
  return EditorDialog::eventFilter(watched, event);
}

void MaterialEditorDialog::loadBounds() {
  // A missing value keeps the designed position and size.
  if (const std::optional<QRect> bounds = materialLogic().savedBounds())
    uikit::PlaceSavedBounds(this, *bounds);
}

void MaterialEditorDialog::saveBounds() { materialLogic().saveBounds(geometry()); }

}  // namespace editors

namespace editors {

// Needs a material whose session has a context, as the context is dereferenced straight away. The
// controls are filled before the dialog runs, and the answer is true when run reports acceptance.
bool EditMaterial(int mode, TMaterial* material, WId client) {
  // Opened on the material alone: the session is its catalogue's.
  MaterialEditorDialog dialog(
      std::make_unique<MaterialEditorLogic>(mode, material, *catalogue::SessionOf(material).context));
  dialog.fill();
  return dialog.run(client);
}

// AddLeaf supplies the new leaf and calls back to have it edited in add mode; the callback's
// answer tells it whether the user accepted. Both casts rely on LeafKind::Material standing for a
// TMaterial, so the kind and the casts must change together. A session without a system raises an
// error before AddLeaf is called.
TMaterial* AddMaterial(const catalogue::Session& session, TAbsTreeNode* group, WId client) {
  bo::ObjectSystem* system = session.system;
  if (!system) throw veltrano::Error(QStringLiteral("the catalogue is not open"));
  return static_cast<TMaterial*>(AddLeaf(*system, LeafKind::Material, group, [client](TAbsTreeLeaf* leaf) {
    return EditMaterial(core::EditAdd, static_cast<TMaterial*>(leaf), client);
  }));
}

}  // namespace editors

#include "main_window/window/MainCommandsLogic.h"

#include "catalogue/Categories.h"
#include "catalogue/LegacyDispatcher.h"
#include "catalogue/SavedObject.h"
#include "catalogue/UndoManager.h"
#include "core/Messages.h"
#include "core/Trace.h"
#include "main_window/window/MainWindowLogic.h"
#include "model/MaterialClasses_classes.h"
#include "model/Visibility.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/ui/Commands.h"
#include "window_entries/AdminEntries.h"
#include "window_entries/CodifierEntries.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace mainwindow {

namespace {

template <class T>
T* as(bo::BusinessObject* o) {
  return dynamic_cast<T*>(o);
}

bo::BusinessObject* partOf(bo::BusinessObject* o) {
  auto* e = as<TAbsTreeElement>(o);
  return e ? e->Get_partOf() : nullptr;
}

bool isDocTree(int kind) { return kind >= KindDocMat && kind <= KindDocProc; }

// The group classes of the group trees, by tree kind.
const char* const kGroupClasses[] = {"MaterialGroup", "ProcessingGroup", "ShapeGroup"};

// The manager windows open for editing in the editing mode, for viewing
// otherwise (their operation bits).
int managerOperations() { return uikit::EditingMode() ? 11 : 4; }

// Another window, with the commands kept still while it runs.
template <class Sig, class... Args>
void openWindow(uikit::WindowEntry<Sig> name, Args... args) {
  auto show = entry(name);
  uikit::SuspendCommandRefresh suspended;
  show(args...);
}

// A new document sorts after every other until it is named: ten letters
// "я" before its name.
QString newDocumentName() { return QString(10, QChar(0x044F)) + kNewDocumentName; }

}  // namespace

QString NotAvailableText(int command) {
  return core::FormatMsg(QStringLiteral("Окно команды \"%s\" пока недоступно."),
                         {Commands()[size_t(command)].caption});
}

LegacyAbilities CurrentLegacyAbilities(const catalogue::WindowContext& context) {
  LegacyAbilities x;
  const catalogue::TMaterialsLegacyDataDispatcher* d = context.legacyDispatcher();
  if (!d || !d->IsLoaded()) return x;
  x.createNode = d->CanCreateNode();
  x.createLeaf = d->CanCreateLeaf();
  x.updateNode = d->CanUpdateNode();
  x.updateLeaf = d->CanUpdateLeaf();
  x.deleteNode = d->CanDeleteNode();
  x.deleteLeaf = d->CanDeleteLeaf();
  x.filters = d->LibraryInfo.GetFilters() && !d->LibraryInfo.GetFilters()->empty();
  x.canAdd = [d](const QString& cls, const QString& key) { return d->CanAddObject(cls, key); };
  return x;
}

void MainCommandsLogic::Update(CommandContext context) {
  context.cutElement = cutElement_;
  states_ = ComputeCommands(context);
}

bool MainCommandsLogic::Runs(int command) { return Commands()[size_t(command)].run.logic != nullptr; }

void MainCommandsLogic::Run(int command) {
  if (auto step = Commands()[size_t(command)].run.logic) (this->*step)(command);
}

std::vector<bo::BusinessObject*> MainCommandsLogic::selectedChain() const {
  const int tree = host_.CurrentTree();
  return tree < 0 ? std::vector<bo::BusinessObject*>{} : host_.NodeChain(tree);
}

bo::BusinessObject* MainCommandsLogic::selected() const {
  const auto chain = selectedChain();
  return chain.empty() ? nullptr : chain.front();
}

void MainCommandsLogic::Save() {
  try {
    catalogue::SaveChanges();
  } catch (const veltrano::Error& e) {
    core::ShowError(e.message());
  }
}

bo::BusinessObject* MainCommandsLogic::ReadAgain(const std::vector<bo::BusinessObject*>& chain) {
  Save();
  if (session_.mapper) {
    try {
      session_.mapper->refresh();
    } catch (const veltrano::Error& e) {
      core::ShowError(e.message());
    }
  }
  for (bo::BusinessObject* o : chain)
    if (o && !o->isDeleted()) return o;
  return nullptr;
}

void MainCommandsLogic::SaveAtClose() {
  try {
    catalogue::SaveChanges();
  } catch (const veltrano::Error& e) {
    core::Trace(QStringLiteral("saving at close: ") + e.message());
  }
}

void MainCommandsLogic::ShowOnlyApplicable(bool on) {
  model::SetApplicabilityDisplayMode(on);
  catalogue::RefreshUserCategories();
}

bool MainCommandsLogic::ShowInformation(bo::BusinessObject* object) {
  if (!object) return false;
  constexpr int info = 2;
  uikit::SuspendCommandRefresh suspended;
  if (auto* group = as<TAbsTreeNode>(object)) {
    entry(editors::kEditGroup)(info, group, 0);
  } else if (auto* material = as<TMaterial>(object)) {
    entry(editors::kEditMaterial)(info, material, 0);
  } else if (auto* shape = as<TShape>(object)) {
    entry(editors::kEditShape)(info, shape, 0);
  } else if (auto* processing = as<TProcessing>(object)) {
    entry(editors::kEditProcessing)(info, processing, 0);
  } else if (auto* sortament = as<TSortament>(object)) {
    entry(editors::kEditSortament)(info, sortament, 0);
  } else if (auto* node = as<TClassificationNode>(object)) {
    entry(editors::kEditClassificationNode)(session_, info, node, node->Get_partOfG());
  } else if (auto* leaf = as<TClassificationLeaf>(object)) {
    entry(editors::kEditClassificationLeaf)(info, leaf);
  } else if (auto* document = as<TGOST>(object)) {
    entry(editors::kEditDocument)(info, document, 0);
  } else if (auto* instance = as<TSortamentEx>(object)) {
    entry(editors::kEditSortamentEx)(instance, info, 0);
    return false;
  } else {
    return false;
  }
  return true;
}

void MainCommandsLogic::AddToFavourites(int) {
  const QString reference = host_.MakeReferenceText(nullptr);
  if (!reference.isEmpty()) entry(kAddToFavourites)(session_, reference);
}

void MainCommandsLogic::Cut(int) {
  if (bo::BusinessObject* sel = selected()) {
    cutElement_ = sel;
    cutGroup_ = partOf(sel);
  }
  host_.RefreshCommands();
}

// The element moves into the selected group and is applicable there; the
// group it left is applicable only while something in it still is.
void MainCommandsLogic::Paste(int) {
  bo::BusinessObject* target = selected();
  auto* element = as<TAbsTreeElement>(cutElement_);
  auto* group = as<TAbsTreeNode>(target);
  if (PasteAllowed(target, cutElement_) && element && group) {
    element->Set_partOf(group);
    if (auto* m = as<TMaterial>(element))
      catalogue::MarkMaterialApplicable(m);
    else if (auto* p = as<TProcessing>(element))
      catalogue::MarkProcessingApplicable(p);
    else if (IsOf(element, QStringLiteral("Shape")))
      catalogue::MarkTreeElementApplicable(element);
    else if (IsOf(element, QStringLiteral("MaterialGroup")))
      catalogue::MarkMaterialGroupApplicable(element);
    else if (IsOf(element, QStringLiteral("ProcessingGroup")))
      catalogue::MarkProcessingGroupApplicable(element);
    else if (IsOf(element, QStringLiteral("ShapeGroup")))
      catalogue::MarkShapeGroupApplicable(element);
    bo::BusinessObject* former = cutGroup_;
    cutElement_ = nullptr;
    cutGroup_ = nullptr;
    if (auto* old = as<TAbsTreeNode>(former)) catalogue::UnmarkGroupApplicable(old);
  }
  host_.RefreshCommands();
}

void MainCommandsLogic::ShowManager(int command) {
  if (command == ActionPropDef)
    openWindow(editors::kShowPropDefManager, session_, managerOperations(), nullptr);
  else
    openWindow(editors::kShowContextManager, session_, managerOperations(), nullptr);
  host_.RefreshCommands();
}

// The windows of the service menu that take nothing of the selection. The
// clipboard and the rights window leave the commands as they are.
void MainCommandsLogic::ShowWindow(int command) {
  switch (command) {
    case ActionClipBoardInfo:
      entry(kShowClipBoard)(*session_.context);
      return;
    case ActionUserLocal:
      entry(admin::kShowUserRights)(session_.user);
      return;
    case ActionCodification:
      openWindow(codifier::kShowCodifier, session_, nullptr);
      break;
    case ActionCodification2:
      openWindow(codifier::kShowCodification2, session_);
      break;
    case ActionSortamentExAll:
      openWindow(editors::kShowSortamentExAll, session_, nullptr);
      break;
    case ActionCategory:
      openWindow(admin::kShowCategoryAll, session_);
      break;
    default:  // the report and the rights overview are not offered
      return;
  }
  host_.RefreshCommands();
}

// A new group under the selected group (or the group of the selected
// element), made by the editor's add flow, shown in its tree and saved.
void MainCommandsLogic::NewGroup(int command) {
  const int kind = command - ActionNewMaterialGroup;
  auto add = entry(editors::kAddGroup);
  if (!session_.isOpen()) return;
  bo::BusinessObject* sel = selected();
  bo::BusinessObject* parent = IsOf(sel, QStringLiteral("AbsTreeNode")) ? sel : partOf(sel);
  TAbsTreeNode* group = nullptr;
  {
    uikit::SuspendCommandRefresh suspended;
    group = add(session_, QString::fromLatin1(kGroupClasses[kind]), as<TAbsTreeNode>(parent), 0);
  }
  if (group) {
    try {
      host_.LocateInTree(kind, group);
      catalogue::SaveChanges();
    } catch (const veltrano::Error& e) {
      core::ShowError(e.message());
    }
  }
  host_.RefreshCommands();
}

// A new material, processing or shape in the group nearest the tree's
// selection. The editors' add flows open the level, make and name the
// object and close the level; a cancel leaves nothing behind.
void MainCommandsLogic::NewLeaf(int command) {
  const int kind = command - ActionNewMaterial;
  auto* group = as<TAbsTreeNode>(NearestOf(host_.NodeChain(kind), QString::fromLatin1(kGroupClasses[kind])));
  if (!session_.isOpen() || !group) return;
  std::function<bo::BusinessObject*()> add;
  if (kind == KindMaterial) {
    auto f = entry(editors::kAddMaterial);
    add = [this, f, group] { return f(session_, group, 0); };
  } else if (kind == KindProcessing) {
    auto f = entry(editors::kAddProcessing);
    add = [this, f, group] { return f(session_, group, 0); };
  } else {
    auto f = entry(editors::kAddShape);
    add = [this, f, group] { return f(session_, group, 0); };
  }
  bo::BusinessObject* leaf = nullptr;
  {
    uikit::SuspendCommandRefresh suspended;
    leaf = add();
  }
  try {
    if (leaf) host_.LocateInTree(kind, leaf);
  } catch (const std::exception& e) {
    // The object is made and saved; only the tree does not show it yet.
    core::Trace(QStringLiteral("New object not located: ") + QString::fromUtf8(e.what()));
  }
  host_.RefreshCommands();
}

// A new sortament of the standard nearest the selection.
void MainCommandsLogic::NewSortament(int) {
  auto add = entry(editors::kAddSortament);
  if (auto* standard = as<TGOST_SORT>(NearestOf(selectedChain(), QStringLiteral("GOST_SORT")))) {
    uikit::SuspendCommandRefresh suspended;
    add(standard);
  }
  host_.RefreshCommands();
}

// A new document of the document tree shown, made in a level the editor
// closes; when the editor gives none, the tree goes back to where it was.
void MainCommandsLogic::NewDocument(int) {
  auto edit = entry(editors::kEditDocument);
  bo::ObjectSystem* system = session_.system;
  const int tree = host_.CurrentTree();
  if (!system || !isDocTree(tree)) return;
  catalogue::TransactionForWindow transaction;
  const QString remembered = host_.MakeReferenceText(nullptr);
  auto* document = as<TGOST>(system->create(DocumentClass(tree)));
  if (!document) return;
  document->Set_Name(newDocumentName());
  TGOST* made = nullptr;
  {
    uikit::SuspendCommandRefresh suspended;
    made = edit(0, document, 0);
  }
  if (!made && !remembered.isEmpty()) {
    const auto ref = catalogue::TSavedObject::CreateFromText(*system, remembered);
    if (ref.Kind >= 0) host_.LocateObject(ref, false);
  }
  host_.RefreshCommands();
}

void MainCommandsLogic::ChangeGroup(int command) {
  const int kind = command - ActionUpdateMaterialGroup;
  auto edit = entry(editors::kEditGroup);
  auto* group = as<TAbsTreeNode>(selected());
  if (!group) return;
  {
    uikit::SuspendCommandRefresh suspended;
    edit(1, group, 0);
  }
  try {
    host_.LocateInTree(kind == KindMaterial ? host_.CurrentTree() : kind, group);
  } catch (const std::exception& e) {
    // The change is made; only the tree does not show the group again.
    core::Trace(QStringLiteral("Changed group not located: ") + QString::fromUtf8(e.what()));
  }
  host_.RefreshCommands();
}

// Material, processing and shape are changed in a level opened here; the
// sortament editor opens its own.
void MainCommandsLogic::ChangeLeaf(int command) {
  bo::BusinessObject* sel = selected();
  if (!sel) return;
  std::function<void()> edit;
  if (command == ActionUpdateMaterial) {
    auto f = entry(editors::kEditMaterial);
    edit = [f, sel] { f(1, as<TMaterial>(sel), 0); };
  } else if (command == ActionUpdateProcessing) {
    auto f = entry(editors::kEditProcessing);
    edit = [f, sel] { f(1, as<TProcessing>(sel), 0); };
  } else if (command == ActionUpdateShape) {
    auto f = entry(editors::kEditShape);
    edit = [f, sel] { f(1, as<TShape>(sel), 0); };
  } else {
    auto f = entry(editors::kEditSortament);
    edit = [f, sel] { f(1, as<TSortament>(sel), 0); };
  }
  host_.KeepNode(sel, [&] {
    uikit::SuspendCommandRefresh suspended;
    catalogue::TransactionForWindow transaction(command != ActionUpdateSortament);
    edit();
  });
  host_.RefreshCommands();
}

// A document is changed in a level opened here; the tree goes back to it.
void MainCommandsLogic::ChangeDocument(int) {
  auto edit = entry(editors::kEditDocument);
  auto* document = as<TGOST>(selected());
  bo::ObjectSystem* system = session_.system;
  if (!document || !system) return;
  const QString remembered = host_.MakeReferenceText(nullptr);
  {
    uikit::SuspendCommandRefresh suspended;
    catalogue::TransactionForWindow transaction;
    edit(1, document, 0);
  }
  const auto ref = catalogue::TSavedObject::CreateFromText(*system, remembered);
  if (ref.Kind >= 0) host_.LocateObject(ref, false);
  host_.RefreshCommands();
}

// Every deletion goes through the delete confirmation of the object's
// kind, which deletes on consent; the cut element is forgotten (but for a
// document) and the changes are saved.
void MainCommandsLogic::DeleteSelected(int command) {
  bo::BusinessObject* sel = selected();
  if (!sel) return;
  static const std::pair<const char*, editors::DeleteEntry> kinds[] = {
      {"AbsTreeNode", editors::kDeleteGroup},     {"Material", editors::kDeleteMaterial},
      {"Processing", editors::kDeleteProcessing}, {"Shape", editors::kDeleteShape},
      {"Sortament", editors::kDeleteSortament},   {"GOST_Mat", editors::kDeleteGostMat},
      {"GOST_SORT", editors::kDeleteGostSort},    {"GOST_TU", editors::kDeleteGostTU},
      {"Gost_Proc", editors::kDeleteGostProc}};
  for (const auto& [cls, name] : kinds) {
    if (!IsOf(sel, QString::fromLatin1(cls))) continue;
    uikit::SuspendCommandRefresh suspended;
    entry(name)(sel);
    break;
  }
  if (command != ActionDeleteDocum) {
    cutElement_ = nullptr;
    cutGroup_ = nullptr;
  }
  Save();
  if (command == ActionDeleteDocum) host_.ClearSelection();
  host_.RefreshCommands();
}

void MainCommandsLogic::locate(bo::BusinessObject* object) {
  const QString text = host_.MakeReferenceText(object);
  if (!text.isEmpty() && session_.isOpen())
    host_.LocateObject(catalogue::TSavedObject::CreateFromText(*session_.system, text), false);
}

// A classification node under the selected node (or the node of the
// selected leaf): the editor makes it; saved, then tied to its parent.
void MainCommandsLogic::NewClassificationNode(int) {
  bo::BusinessObject* sel = selected();
  auto* leaf = as<TClassificationLeaf>(sel);
  TClassificationNode* parent = as<TClassificationNode>(sel);
  if (!parent && leaf) parent = leaf->Get_partOfM();
  auto edit = entry(editors::kEditClassificationNode);
  TClassificationNode* made = edit(session_, 0, nullptr, parent);
  if (!made) return;
  catalogue::SaveChanges();
  if (parent) made->setValue(TClassificationObject::kPartOf, parent->id());
  locate(made);
  host_.RefreshCommands();
}

// A classification leaf is made and saved here before its editor opens; a
// cancel deletes it again.
void MainCommandsLogic::NewClassificationLeaf(int) {
  bo::BusinessObject* sel = selected();
  auto* leaf = as<TClassificationLeaf>(sel);
  TClassificationNode* parent = as<TClassificationNode>(sel);
  if (!parent && leaf) parent = leaf->Get_partOfM();
  bo::ObjectSystem* system = session_.system;
  if (!states_[ActionNewClassificationNode].visible || !parent || !system) return;
  auto edit = entry(editors::kEditClassificationLeaf);
  auto* made = as<TClassificationLeaf>(system->create(u"ClassificationLeaf"));
  made->setSingle(TClassificationLeaf::kpartOfM, parent);
  made->setValue(TClassificationObject::kPartOf, parent->id());
  catalogue::SaveChanges();
  if (!edit(0, made)) {
    made->Delete();
    return;
  }
  locate(made);
  host_.RefreshCommands();
}

void MainCommandsLogic::ChangeClassification(int command) {
  if (!states_[size_t(command)].visible) return;
  bo::BusinessObject* sel = selected();
  {
    uikit::SuspendCommandRefresh suspended;
    if (auto* node = as<TClassificationNode>(sel))
      entry(editors::kEditClassificationNode)(session_, 1, node, node->Get_partOfG());
    else if (auto* leaf = as<TClassificationLeaf>(sel))
      entry(editors::kEditClassificationLeaf)(1, leaf);
  }
  host_.RefreshCommands();
}

// Through the delete confirmation of the node or leaf, which asks.
void MainCommandsLogic::DeleteClassification(int command) {
  bo::BusinessObject* sel = selected();
  if (!states_[size_t(command)].visible || !sel) return;
  {
    uikit::SuspendCommandRefresh suspended;
    const bool leaf = as<TClassificationLeaf>(sel) != nullptr;
    entry(leaf ? editors::kDeleteClassificationLeaf : editors::kDeleteClassificationNode)(sel);
  }
  host_.RefreshCommands();
}

// The catalogue object the selected leaf stands for, in its own tree.
void MainCommandsLogic::SearchPrototype(int) {
  auto* leaf = as<TClassificationLeaf>(selected());
  bo::BusinessObject* proto = leaf ? leaf->Get_protoType() : nullptr;
  if (proto && session_.isOpen())
    host_.LocateObject(
        catalogue::TSavedObject::CreateFromText(*session_.system, catalogue::GetObjectReference(proto)),
        true);
}

// The filters the user set go to the legacy library; its tree collapses and
// every classification node is read again under the wait window.
void MainCommandsLogic::ApplyLegacyFilters(int) {
  catalogue::TMaterialsLegacyDataDispatcher* d = session_.context->legacyDispatcher();
  if (!entry(kShowLegacyFilters)(*session_.context) || !d || !d->LibraryInfo.GetFilters()) return;
  for (const auto& filter : *d->LibraryInfo.GetFilters())
    d->ExecuteCommand(filter.On ? QStringLiteral("SetFilterOn") : QStringLiteral("SetFilterOff"), filter.Name,
                      0);
  host_.CollapseTree(KindClassify);
  if (!session_.isOpen()) return;
  const auto step = entry(kStepWait);
  entry(kShowWait)(QStringLiteral("Применение фильтров"), catalogue::CountClassificationNodes(session_));
  // The wait window goes also when reading fails.
  struct Hide {
    std::function<void()> hide;
    ~Hide() { hide(); }
  } hide{entry(kHideWait)};
  catalogue::LoadClassificationTree(
      d->CurrentClassification, [&step](void*, int, int count) { step(count); }, nullptr);
}

}  // namespace mainwindow

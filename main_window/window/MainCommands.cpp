#include "main_window/window/MainCommands.h"

#include <algorithm>

#include "main_window/window/MainWindowLogic.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ocl/Ocl.h"

namespace mainwindow {

namespace {
QString s(const char* text) { return QString::fromUtf8(text); }

bool isDocTree(int kind) { return kind >= KindDocMat && kind <= KindDocProc; }
bool isGroupTree(int kind) { return kind >= KindMaterial && kind <= KindShape; }

// The group and leaf classes of each group tree.
const char* groupClass(int kind) {
  static const char* const names[] = {"MaterialGroup", "ProcessingGroup", "ShapeGroup"};
  return names[kind];
}
const char* leafClass(int kind) {
  static const char* const names[] = {"Material", "Processing", "Shape"};
  return names[kind];
}

bo::BusinessObject* member(bo::BusinessObject* o, const char16_t* ocl) {
  if (!o) return nullptr;
  try {
    return bo::ocl::evaluate(o->system(), o, ocl).object;
  } catch (const std::exception&) {
    return nullptr;
  }
}

int count(bo::BusinessObject* o, const char16_t* ocl) {
  if (!o) return 0;
  try {
    return bo::ocl::evaluate(o->system(), o, ocl).value.toInt();
  } catch (const std::exception&) {
    return 0;
  }
}

QString text(bo::BusinessObject* o, const char16_t* ocl) {
  if (!o) return {};
  try {
    return bo::ocl::evaluate(o->system(), o, ocl).value.toString();
  } catch (const std::exception&) {
    return {};
  }
}
}  // namespace

namespace {
// Name, caption, key, help topic, checkable: in the order of the commands.
struct CommandRow {
  const char* name;
  const char* caption;
  const char* key;
  int help;
  bool checkable = false;
};
constexpr CommandRow kCommandRows[] = {
    {"ActionInfo", "Подробнее...", "F3", 200},
    {"ActionInformMaterialGroup", "Подробнее о группе материалов...", "F3", 130},
    {"ActionInformProcessingGroup", "Подробнее о группе обработок...", "F3", 138},
    {"ActionInformShapeGroup", "Подробнее о группе форм...", "F3", 146},
    {"ActionInformMaterial", "Подробнее о материале...", "F3", 126},
    {"ActionInformProcessing", "Подробнее об обработке...", "F3", 134},
    {"ActionInformShape", "Подробнее о форме...", "F3", 142},
    {"ActionInformSortament", "Подробнее о сортаменте...", "F3", 172},
    {"ActionInformDocum", "Подробнее о документе...", "F3", 118},
    {"ActionInformClassificationNode", "Подробнее о группе классификации..", "F3", 0},
    {"ActionInformClassificationLeaf", "Подробнее об объекте классификации...", "F3", 0},
    {"ActionInsertToSelected", "Включить в избранное", "Shift+Ins", 100},
    {"ActionSearch", "Поиск...", "Ctrl+F", 103},
    {"ActionSelectExt", "Выбрать", "Ctrl+Return", 104},
    {"ActionCollapse", "Свернуть дерево", "F5", 147},
    {"ActionEditor", "Режим редактирования", "", 148, true},
    {"ActionShowToolBar", "Панель инструментов", "", 149, true},
    {"ActionShowStatusBar", "Строка состояния", "", 150, true},
    {"ActionShowProperties", "Панель свойств", "", 152, true},
    {"ActionShowParams", "Параметры объекта", "", 151, true},
    {"ActionViewCO", "Строка выбранного объекта", "", 153, true},
    {"ActionOnlySE", "Показать материалы с учетом применяемости", "", 114, true},
    {"ActionObjectHelp", "Объектная", "", 200, true},
    {"ActionSelected", "Избранное", "F6", 62, true},
    {"ActionCut", "Вырезать", "Ctrl+X", 179},
    {"ActionPaste", "Вставить", "Ctrl+V", 180},
    {"ActionSetup", "Настройка...", "Shift+U", 155},
    {"ActionExit", "Выход", "Alt+X", 181},
    {"ActionPropDef", "Свойства...", "Alt+P", 156},
    {"ActionContext", "Контексты...", "Alt+K", 157},
    {"ActionClipBoardInfo", "Буфер обмена...", "Shift+F3", 154},
    {"ActionNewMaterialGroup", "Новая группа материалов...", "Ctrl+Ins", 127},
    {"ActionNewProcessingGroup", "Новая группа обработок...", "Ctrl+Ins", 135},
    {"ActionNewShapeGroup", "Новая группа форм...", "Ctrl+Ins", 143},
    {"ActionNewMaterial", "Новый материал...", "Ins", 123},
    {"ActionNewProcessing", "Новая обработка...", "Ins", 131},
    {"ActionNewShape", "Новая форма...", "Ins", 139},
    {"ActionNewSortament", "Новый сортамент...", "Ctrl+Ins", 169},
    {"ActionNewDocum", "Новый документ...", "Ins", 115},
    {"ActionUpdateMaterialGroup", "Изменить группу материалов...", "F4", 129},
    {"ActionUpdateProcessingGroup", "Изменить группу обработок...", "F4", 137},
    {"ActionUpdateShapeGroup", "Изменить группу форм...", "F4", 145},
    {"ActionUpdateMaterial", "Изменить материал...", "F4", 125},
    {"ActionUpdateProcessing", "Изменить обработку...", "F4", 133},
    {"ActionUpdateShape", "Изменить форму...", "F4", 141},
    {"ActionUpdateSortament", "Изменить сортамент...", "F4", 171},
    {"ActionUpdateDocum", "Изменить документ...", "F4", 117},
    {"ActionDeleteMaterialGroup", "Удалить группу материалов", "Del", 128},
    {"ActionDeleteProcessingGroup", "Удалить группу обработок", "Del", 136},
    {"ActionDeleteShapeGroup", "Удалить группу форм", "Del", 144},
    {"ActionDeleteMaterial", "Удалить материал", "Del", 124},
    {"ActionDeleteProcessing", "Удалить обработку", "Del", 132},
    {"ActionDeleteShape", "Удалить форму", "Del", 140},
    {"ActionDeleteSortament", "Удалить сортамент", "Del", 170},
    {"ActionDeleteDocum", "Удалить документ", "Del", 116},
    {"ActionNewClassificationNode", "Новая группа классификации...", "Ctrl+Ins", 0},
    {"ActionNewClassificationLeaf", "Новый объект классификации...", "Ins", 0},
    {"ActionUpdateClassificationNode", "Изменить группу классификации...", "F4", 0},
    {"ActionUpdateClassificationLeaf", "Изменить объект классификации...", "F4", 0},
    {"ActionDeleteClassificationNode", "Удалить группу классификации", "Del", 0},
    {"ActionDeleteClassificationLeaf", "Удалить объект классификации", "Del", 0},
    {"ActionSearchProtoType", "Найти сопоставленный объект", "Alt+F", 505},
    {"ActionShowLegacyMat", "Найти сопоставленный объект", "Alt+F", 506},
    {"ActionMakeLegacyStatus", "Проверка и синхронизация", "", 0},
    {"ActionLegacyPrototypeOnly", "Показать только сопоставленные объекты", "", 0, true},
    {"ActionLegacyNotPrototypeOnly", "Показать только несопоставленные объекты", "", 0, true},
    {"ActionApplyLegacyFilters", "Фильтры...", "", 0},
    {"ActionCodification", "Кодификатор...", "", 521},
    {"ActionCodification2", "Классификатор материалов по коду...", "", 520},
    {"ActionSortamentExAll", "Экземпляры сортаментов...", "", 522},
    {"ActionUser", "Сведения о правах доступа...", "", 0},
    {"ActionUserLocal", "Фильтр по категориям...", "", 0},
    {"ActionCategory", "Категории объектов...", "", 0},
    {"ActionExport", "Подготовка отчета...", "", 0},
    {"ActionDocMat", "Материалы", "Shift+M", 119, true},
    {"ActionDocSort", "Сортамент", "Shift+S", 120, true},
    {"ActionDocTU", "Технические условия", "Shift+T", 121, true},
    {"ActionDocProc", "Обработки", "Shift+P", 122, true},
};
static_assert(std::size(kCommandRows) == CommandCount);
}  // namespace

const std::array<CommandSpec, CommandCount>& Commands() {
  static const std::array<CommandSpec, CommandCount> table = [] {
    std::array<CommandSpec, CommandCount> t;
    for (size_t i = 0; i < t.size(); ++i) {
      const CommandRow& r = kCommandRows[i];
      t[i] = CommandSpec{QString::fromLatin1(r.name), s(r.caption), QString::fromLatin1(r.key), r.help,
                         r.checkable};
    }
    return t;
  }();
  return table;
}

bool SharesKey(int command) {
  return (command >= ActionInformMaterialGroup && command <= ActionInformClassificationLeaf) ||
         (command >= ActionNewMaterialGroup && command <= ActionDeleteClassificationLeaf) ||
         command == ActionSearchProtoType || command == ActionShowLegacyMat;
}

namespace {
const std::vector<int> kInform{ActionInformMaterialGroup,      ActionInformMaterial,
                               ActionInformProcessingGroup,    ActionInformProcessing,
                               ActionInformShapeGroup,         ActionInformShape,
                               ActionInformSortament,          ActionInformDocum,
                               ActionInformClassificationLeaf, ActionInformClassificationNode};
const std::vector<int> kNew{ActionNewMaterialGroup,     ActionNewProcessingGroup, ActionNewShapeGroup,
                            ActionNewMaterial,          ActionNewProcessing,      ActionNewShape,
                            ActionNewSortament,         ActionNewDocum,           ActionNewClassificationLeaf,
                            ActionNewClassificationNode};
const std::vector<int> kUpdate{
    ActionUpdateMaterial,          ActionUpdateMaterialGroup, ActionUpdateProcessing,
    ActionUpdateProcessingGroup,   ActionUpdateShape,         ActionUpdateShapeGroup,
    ActionUpdateSortament,         ActionUpdateDocum,         ActionUpdateClassificationLeaf,
    ActionUpdateClassificationNode};
const std::vector<int> kDelete{ActionDeleteMaterialGroup,      ActionDeleteMaterial,
                               ActionDeleteProcessingGroup,    ActionDeleteProcessing,
                               ActionDeleteShapeGroup,         ActionDeleteShape,
                               ActionDeleteSortament,          ActionDeleteDocum,
                               ActionDeleteClassificationLeaf, ActionDeleteClassificationNode};

std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
}  // namespace

const std::vector<MenuSpec>& MainMenu() {
  static const std::vector<MenuSpec> menus{
      {QStringLiteral("miFile"), s("&Файл"), {ActionSelectExt, Separator, ActionExit}},
      {QStringLiteral("miEditor"), s("&Редактор"),
       join({{ActionInsertToSelected, ActionSearchProtoType, ActionShowLegacyMat, Separator,
              ActionMakeLegacyStatus, ActionLegacyPrototypeOnly, ActionLegacyNotPrototypeOnly,
              ActionApplyLegacyFilters, Separator},
             kInform,
             kNew,
             kUpdate,
             kDelete,
             {Separator, ActionCut, ActionPaste}})},
      {QStringLiteral("miView"),
       s("&Вид"),
       {ActionShowToolBar, ActionShowStatusBar, ActionShowProperties, ActionShowParams, ActionViewCO,
        Separator, ActionOnlySE}},
      {QStringLiteral("miService"),
       s("&Сервис"),
       {ActionSelected, ActionCodification2, ActionSearch, ActionCollapse, Separator, ActionPropDef,
        ActionContext, Separator, ActionSetup, ActionEditor, ActionUser, ActionUserLocal, ActionCategory,
        Separator, ActionClipBoardInfo, ActionExport, Separator, ActionCodification, ActionSortamentExAll}},
      {QStringLiteral("miHelp"), s("&?"), {HelpContents, ActionObjectHelp, Separator, AboutItem}},
  };
  return menus;
}

const std::vector<int>& TreePopupItems() {
  static const std::vector<int> items = join(
      {{ActionInsertToSelected, ActionSearchProtoType, ActionShowLegacyMat, ActionSelectExt, Separator,
        ActionMakeLegacyStatus, ActionLegacyPrototypeOnly, ActionLegacyNotPrototypeOnly,
        ActionApplyLegacyFilters, Separator},
       kInform,
       kNew,
       kUpdate,
       kDelete,
       {Separator, ActionCollapse, ActionClipBoardInfo, ActionExport, Separator, ActionCut, ActionPaste}});
  return items;
}

const std::vector<int>& ViewDropDownItems() {
  static const std::vector<int> items{ActionShowToolBar, ActionShowStatusBar, ActionShowProperties,
                                      ActionShowParams,  ActionViewCO,        Separator,
                                      ActionOnlySE};
  return items;
}

const std::vector<std::vector<int>>& ToolBarRows() {
  // Two rows, split before the Change commands, so that every command keeps
  // its button in a window as narrow as 1024 pixels whatever is shown.
  static const std::vector<std::vector<int>> rows{
      join({{ActionSelectExt, ActionSearch, ViewDropDown, ActionCollapse, ActionInsertToSelected,
             ActionOnlySE},
            kInform,
            {ActionNewMaterialGroup, ActionNewProcessingGroup, ActionNewShapeGroup,
             ActionNewClassificationNode, ActionNewMaterial, ActionNewProcessing, ActionNewShape,
             ActionNewSortament, ActionNewDocum, ActionNewClassificationLeaf}}),
      join({kUpdate,
            kDelete,
            {ActionCut, ActionPaste, ActionSelected, ActionCodification2, ActionSearchProtoType,
             ActionShowLegacyMat, ActionObjectHelp, ActionExport}})};
  return rows;
}

const std::vector<int>& ToolBarItems() {
  static const std::vector<int> items = join({ToolBarRows()[0], ToolBarRows()[1]});
  return items;
}

bo::BusinessObject* NearestOf(const std::vector<bo::BusinessObject*>& chain, const QString& className) {
  for (bo::BusinessObject* o : chain)
    if (IsOf(o, className)) return o;
  return nullptr;
}

bool PasteAllowed(bo::BusinessObject* selected, bo::BusinessObject* cut) {
  if (!selected || !cut || selected == cut || !IsOf(selected, QStringLiteral("AbsTreeNode"))) return false;
  bool kindsMatch = false;
  for (int k = KindMaterial; k <= KindShape; ++k)
    if (IsOf(selected, QString::fromLatin1(groupClass(k))))
      kindsMatch =
          IsOf(cut, QString::fromLatin1(groupClass(k))) || IsOf(cut, QString::fromLatin1(leafClass(k)));
  if (!kindsMatch) return false;
  if (!IsOf(cut, QStringLiteral("AbsTreeNode"))) return true;
  // No group into its own descendant.
  const auto parents = ParentGroups(selected);
  return std::find(parents.begin(), parents.end(), cut) == parents.end();
}

bo::BusinessObject* SearchContext(int treeKind, const std::vector<bo::BusinessObject*>& chain) {
  if (treeKind == KindClassify) return NearestOf(chain, QStringLiteral("ClassificationNode"));
  for (bo::BusinessObject* o : chain)
    if (IsOf(o, QStringLiteral("AbsTreeNode")) || IsOf(o, QStringLiteral("GOST"))) return o;
  return nullptr;
}

QString DocumentClass(int treeKind) {
  switch (treeKind) {
    case KindDocMat:
      return QStringLiteral("GOST_Mat");
    case KindDocSort:
      return QStringLiteral("GOST_SORT");
    case KindDocTU:
      return QStringLiteral("GOST_TU");
    case KindDocProc:
      return QStringLiteral("Gost_Proc");
    default:
      return {};
  }
}

QString ModeText(bool editing) { return editing ? s("Редактирование") : s("Чтение"); }
int ModeImage(bool editing) { return editing ? 8 : 2; }

bool SelectExtVisible(const CommandContext& x) { return x.selectionMode && x.automationObjects > 0; }

bool SelectExtEnabled(const CommandContext& x) {
  if (!SelectExtVisible(x) || x.currentTree < 0 || x.chain.empty() || !x.chain.front()) return false;
  if (x.acceptedClasses.isEmpty()) return true;
  return x.acceptedClasses.contains(x.chain.front()->classInfo().name, Qt::CaseInsensitive);
}

namespace {

// The command update in parts: each sets the states of one family.
struct Rules {
  explicit Rules(const CommandContext& context)
      : x(context),
        E(context.editing),
        tree(context.treeFocused ? context.currentTree : -1),
        sel(context.chain.empty() ? nullptr : context.chain.front()) {}
  bool is(const char* cls) const { return IsOf(sel, QString::fromLatin1(cls)); }
  void set(int command, bool visible, bool enabled) {
    st[size_t(command)].visible = visible;
    st[size_t(command)].enabled = enabled;
  }

  const CommandContext& x;
  const bool E;
  const int tree;  // the current tree while it has the focus, else -1
  bo::BusinessObject* const sel;
  CommandStates st;
};

// Information: shown by the class of the current tree's selection, usable
// only while a tree has the focus.
void informationRules(Rules& r) {
  const std::pair<int, const char*> inform[] = {
      {ActionInformMaterialGroup, "MaterialGroup"}, {ActionInformProcessingGroup, "ProcessingGroup"},
      {ActionInformShapeGroup, "ShapeGroup"},       {ActionInformMaterial, "Material"},
      {ActionInformProcessing, "Processing"},       {ActionInformShape, "Shape"},
      {ActionInformSortament, "Sortament"},         {ActionInformDocum, "GOST"}};
  for (const auto& [command, cls] : inform) r.set(command, r.is(cls), r.is(cls) && r.tree >= 0);
  const bool node = r.tree == KindClassify && r.is("ClassificationNode");
  const bool leaf = r.tree == KindClassify && r.is("ClassificationLeaf");
  r.set(ActionInformClassificationNode, node, node);
  r.set(ActionInformClassificationLeaf, leaf, leaf);
}

// Cut and paste, new, change and delete in the group trees.
void groupTreeRules(Rules& r) {
  const bool E = r.E;
  const bool groupTree = isGroupTree(r.tree);
  const bool element = groupTree && (r.is(groupClass(r.tree)) || r.is(leafClass(r.tree)));
  r.set(ActionCut, E && groupTree, E && element);
  r.set(ActionPaste, E && groupTree, E && groupTree && PasteAllowed(r.sel, r.x.cutElement));
  const int groupNew[] = {ActionNewMaterialGroup, ActionNewProcessingGroup, ActionNewShapeGroup};
  const int leafNew[] = {ActionNewMaterial, ActionNewProcessing, ActionNewShape};
  const int groupUpdate[] = {ActionUpdateMaterialGroup, ActionUpdateProcessingGroup, ActionUpdateShapeGroup};
  const int groupDelete[] = {ActionDeleteMaterialGroup, ActionDeleteProcessingGroup, ActionDeleteShapeGroup};
  const int leafDelete[] = {ActionDeleteMaterial, ActionDeleteProcessing, ActionDeleteShape};
  for (int k = KindMaterial; k <= KindShape; ++k) {
    const bool here = E && r.tree == k;
    r.set(groupNew[k], here, here && r.x.systemExists);
    r.set(leafNew[k], here, here && NearestOf(r.x.chain, QString::fromLatin1(groupClass(k))));
    const bool group = here && r.is(groupClass(k));
    r.set(groupUpdate[k], group, group);
    r.set(groupDelete[k], group, group);
    const bool leafHere = here && r.is(leafClass(k));
    r.set(leafDelete[k], leafHere, leafHere);
  }
}

// Change material, processing, shape and sortament in every tree that shows
// them; new, change and delete of documents and sortaments.
void documentRules(Rules& r) {
  const bool E = r.E;
  const bool docTree = isDocTree(r.tree);
  auto changeIn = [&](int command, const char* cls, std::initializer_list<int> trees) {
    const bool in = std::find(trees.begin(), trees.end(), r.tree) != trees.end() || docTree;
    r.set(command, E && in && r.is(cls), E && in && r.is(cls));
  };
  changeIn(ActionUpdateMaterial, "Material", {KindMaterial, KindProcessing, KindShape});
  changeIn(ActionUpdateProcessing, "Processing", {KindProcessing});
  changeIn(ActionUpdateShape, "Shape", {KindShape});
  changeIn(ActionUpdateSortament, "Sortament", {KindMaterial});
  const bool document = E && docTree && r.is("GOST");
  r.set(ActionNewDocum, E && isDocTree(r.x.currentTree), E && docTree);
  r.set(ActionUpdateDocum, document, document);
  r.set(ActionDeleteDocum, document, document);
  const bool sortaments = E && r.tree == KindDocSort;
  r.set(ActionNewSortament, sortaments, sortaments && r.sel);
  r.set(ActionDeleteSortament, sortaments && r.is("Sortament"), sortaments && r.is("Sortament"));
}

// The external classifier, by the abilities of its library.
void classifierRules(Rules& r) {
  const bool E = r.E;
  const LegacyAbilities& L = r.x.legacy;
  bo::BusinessObject* sel = r.sel;
  const bool inClassifier = r.tree == KindClassify;
  const bool node = inClassifier && r.is("ClassificationNode");
  const bool leaf = inClassifier && r.is("ClassificationLeaf");
  // The keys the new objects would go under.
  const QString parentKey = leaf ? text(member(sel, u"partOfM"), u"ExtKey") : QString();
  const QString nodeKey = node ? (member(sel, u"partOfG") ? text(sel, u"ExtKey") : QString()) : parentKey;
  const QString leafKey = node ? text(sel, u"ExtKey") : parentKey;
  auto canAdd = [&](const char* cls, const QString& key) {
    return (leaf || node) && L.canAdd && L.canAdd(QString::fromLatin1(cls), key);
  };
  const bool newNode = E && inClassifier && L.createNode;
  const bool newLeaf = E && inClassifier && L.createLeaf;
  r.set(ActionNewClassificationNode, newNode, newNode && canAdd("ClassificationNode", nodeKey));
  r.set(ActionNewClassificationLeaf, newLeaf, newLeaf && canAdd("ClassificationLeaf", leafKey));
  r.set(ActionUpdateClassificationNode, E && L.updateNode && node, E && L.updateNode && node);
  r.set(ActionUpdateClassificationLeaf, E && L.updateLeaf && leaf, E && L.updateLeaf && leaf);
  const bool emptyNode = node && count(sel, u"partsG->size") == 0 && count(sel, u"partsM->size") == 0;
  r.set(ActionDeleteClassificationNode, E && L.deleteNode && node, E && L.deleteNode && emptyNode);
  r.set(ActionDeleteClassificationLeaf, E && L.deleteLeaf && leaf, E && L.deleteLeaf && leaf);
  const bool prototype = leaf && member(sel, u"protoType");
  r.set(ActionSearchProtoType, prototype, prototype);
  r.set(ActionShowLegacyMat, false, false);
  for (int command : {ActionMakeLegacyStatus, ActionLegacyPrototypeOnly, ActionLegacyNotPrototypeOnly})
    r.set(command, false, inClassifier);
  r.set(ActionApplyLegacyFilters, false, inClassifier && L.filters);
}

void serviceRules(Rules& r) {
  r.set(ActionInsertToSelected, true, r.tree >= 0 && r.sel);
  r.set(ActionSearch, true, r.x.systemExists);
  r.set(ActionSelectExt, SelectExtVisible(r.x), SelectExtEnabled(r.x));
  r.set(ActionSetup, true, r.x.systemExists);
  r.set(ActionClipBoardInfo, r.E, r.x.clipboardCount > 0);
  r.set(ActionCodification, r.E, true);
  r.set(ActionCategory, r.E, true);
  r.set(ActionUser, false, false);
  r.set(ActionExport, false, false);
}

void checkMarks(Rules& r) {
  const CommandContext& x = r.x;
  CommandStates& st = r.st;
  st[ActionEditor].checked = x.editing;
  st[ActionShowToolBar].checked = x.toolBar;
  st[ActionShowStatusBar].checked = x.statusBar;
  st[ActionShowProperties].checked = x.properties;
  st[ActionShowParams].checked = x.params;
  st[ActionViewCO].checked = x.viewCO;
  st[ActionOnlySE].checked = x.onlySE;
  st[ActionObjectHelp].checked = x.objectHelp;
  st[ActionSelected].checked = x.favourites;
  for (int d = 0; d < 4; ++d) st[size_t(ActionDocMat + d)].checked = x.documentKind == d;
}

// A shared key goes only to a shown command, so it always reaches the one
// that applies.
void keys(Rules& r) {
  for (int command = 0; command < CommandCount; ++command) {
    const QString& key = Commands()[size_t(command)].key;
    r.st[size_t(command)].key = !SharesKey(command) || r.st[size_t(command)].visible ? key : QString();
  }
}

}  // namespace

CommandStates ComputeCommands(const CommandContext& x) {
  Rules r(x);
  for (void (*part)(Rules&) :
       {informationRules, serviceRules, groupTreeRules, documentRules, classifierRules, checkMarks, keys})
    part(r);
  return r.st;
}

}  // namespace mainwindow

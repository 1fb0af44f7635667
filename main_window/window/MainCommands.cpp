#include "main_window/window/MainCommands.h"

#include <algorithm>

#include "main_window/window/MainWindowLogic.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ocl/Ocl.h"

namespace mainwindow {

namespace {
QString s(const char* text) { return QString::fromUtf8(text); }

CommandSpec c(const char* name, const char* caption, const char* key, int help, bool checkable = false) {
  return CommandSpec{QString::fromLatin1(name), s(caption), QString::fromLatin1(key), help, checkable};
}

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

const std::array<CommandSpec, CommandCount>& Commands() {
  static const std::array<CommandSpec, CommandCount> table{
      c("ActionInfo", "Подробнее...", "F3", 200),
      c("ActionInformMaterialGroup", "Подробнее о группе материалов...", "F3", 130),
      c("ActionInformProcessingGroup", "Подробнее о группе обработок...", "F3", 138),
      c("ActionInformShapeGroup", "Подробнее о группе форм...", "F3", 146),
      c("ActionInformMaterial", "Подробнее о материале...", "F3", 126),
      c("ActionInformProcessing", "Подробнее об обработке...", "F3", 134),
      c("ActionInformShape", "Подробнее о форме...", "F3", 142),
      c("ActionInformSortament", "Подробнее о сортаменте...", "F3", 172),
      c("ActionInformDocum", "Подробнее о документе...", "F3", 118),
      c("ActionInformClassificationNode", "Подробнее о группе классификации..", "F3", 0),
      c("ActionInformClassificationLeaf", "Подробнее об объекте классификации...", "F3", 0),
      c("ActionInsertToSelected", "Включить в избранное", "Shift+Ins", 100),
      c("ActionSearch", "Поиск...", "Ctrl+F", 103),
      c("ActionSelectExt", "Выбрать", "Ctrl+Return", 104),
      c("ActionCollapse", "Свернуть дерево", "F5", 147),
      c("ActionEditor", "Режим редактирования", "", 148, true),
      c("ActionShowToolBar", "Панель инструментов", "", 149, true),
      c("ActionShowStatusBar", "Строка состояния", "", 150, true),
      c("ActionShowProperties", "Панель свойств", "", 152, true),
      c("ActionShowParams", "Параметры объекта", "", 151, true),
      c("ActionViewCO", "Строка выбранного объекта", "", 153, true),
      c("ActionOnlySE", "Показать материалы с учетом применяемости", "", 114, true),
      c("ActionObjectHelp", "Объектная", "", 200, true),
      c("ActionSelected", "Избранное", "F6", 62, true),
      c("ActionCut", "Вырезать", "Ctrl+X", 179),
      c("ActionPaste", "Вставить", "Ctrl+V", 180),
      c("ActionSetup", "Настройка...", "Shift+U", 155),
      c("ActionExit", "Выход", "Alt+X", 181),
      c("ActionPropDef", "Свойства...", "Alt+P", 156),
      c("ActionContext", "Контексты...", "Alt+K", 157),
      c("ActionClipBoardInfo", "Буфер обмена...", "Shift+F3", 154),
      c("ActionNewMaterialGroup", "Новая группа материалов...", "Ctrl+Ins", 127),
      c("ActionNewProcessingGroup", "Новая группа обработок...", "Ctrl+Ins", 135),
      c("ActionNewShapeGroup", "Новая группа форм...", "Ctrl+Ins", 143),
      c("ActionNewMaterial", "Новый материал...", "Ins", 123),
      c("ActionNewProcessing", "Новая обработка...", "Ins", 131),
      c("ActionNewShape", "Новая форма...", "Ins", 139),
      c("ActionNewSortament", "Новый сортамент...", "Ctrl+Ins", 169),
      c("ActionNewDocum", "Новый документ...", "Ins", 115),
      c("ActionUpdateMaterialGroup", "Изменить группу материалов...", "F4", 129),
      c("ActionUpdateProcessingGroup", "Изменить группу обработок...", "F4", 137),
      c("ActionUpdateShapeGroup", "Изменить группу форм...", "F4", 145),
      c("ActionUpdateMaterial", "Изменить материал...", "F4", 125),
      c("ActionUpdateProcessing", "Изменить обработку...", "F4", 133),
      c("ActionUpdateShape", "Изменить форму...", "F4", 141),
      c("ActionUpdateSortament", "Изменить сортамент...", "F4", 171),
      c("ActionUpdateDocum", "Изменить документ...", "F4", 117),
      c("ActionDeleteMaterialGroup", "Удалить группу материалов", "Del", 128),
      c("ActionDeleteProcessingGroup", "Удалить группу обработок", "Del", 136),
      c("ActionDeleteShapeGroup", "Удалить группу форм", "Del", 144),
      c("ActionDeleteMaterial", "Удалить материал", "Del", 124),
      c("ActionDeleteProcessing", "Удалить обработку", "Del", 132),
      c("ActionDeleteShape", "Удалить форму", "Del", 140),
      c("ActionDeleteSortament", "Удалить сортамент", "Del", 170),
      c("ActionDeleteDocum", "Удалить документ", "Del", 116),
      c("ActionNewClassificationNode", "Новая группа классификации...", "Ctrl+Ins", 0),
      c("ActionNewClassificationLeaf", "Новый объект классификации...", "Ins", 0),
      c("ActionUpdateClassificationNode", "Изменить группу классификации...", "F4", 0),
      c("ActionUpdateClassificationLeaf", "Изменить объект классификации...", "F4", 0),
      c("ActionDeleteClassificationNode", "Удалить группу классификации", "Del", 0),
      c("ActionDeleteClassificationLeaf", "Удалить объект классификации", "Del", 0),
      c("ActionSearchProtoType", "Найти сопоставленный объект", "Alt+F", 505),
      c("ActionShowLegacyMat", "Найти сопоставленный объект", "Alt+F", 506),
      c("ActionMakeLegacyStatus", "Проверка и синхронизация", "", 0),
      c("ActionLegacyPrototypeOnly", "Показать только сопоставленные объекты", "", 0, true),
      c("ActionLegacyNotPrototypeOnly", "Показать только несопоставленные объекты", "", 0, true),
      c("ActionApplyLegacyFilters", "Фильтры...", "", 0),
      c("ActionCodification", "Кодификатор...", "", 521),
      c("ActionCodification2", "Классификатор материалов по коду...", "", 520),
      c("ActionSortamentExAll", "Экземпляры сортаментов...", "", 522),
      c("ActionUser", "Сведения о правах доступа...", "", 0),
      c("ActionUserLocal", "Фильтр по категориям...", "", 0),
      c("ActionCategory", "Категории объектов...", "", 0),
      c("ActionExport", "Подготовка отчета...", "", 0),
      c("ActionDocMat", "Материалы", "Shift+M", 119, true),
      c("ActionDocSort", "Сортамент", "Shift+S", 120, true),
      c("ActionDocTU", "Технические условия", "Shift+T", 121, true),
      c("ActionDocProc", "Обработки", "Shift+P", 122, true),
  };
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

const std::vector<int>& ToolBarItems() {
  static const std::vector<int> items = join(
      {{ActionSelectExt, ActionSearch, ViewDropDown, ActionCollapse, ActionInsertToSelected, ActionOnlySE},
       kInform,
       {ActionNewMaterialGroup, ActionNewProcessingGroup, ActionNewShapeGroup, ActionNewClassificationNode,
        ActionNewMaterial, ActionNewProcessing, ActionNewShape, ActionNewSortament, ActionNewDocum,
        ActionNewClassificationLeaf},
       kUpdate,
       kDelete,
       {ActionCut, ActionPaste, ActionSelected, ActionCodification2, ActionSearchProtoType,
        ActionShowLegacyMat, ActionObjectHelp, ActionExport}});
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

CommandStates ComputeCommands(const CommandContext& x) {
  CommandStates st;
  const bool E = x.editing;
  const int tree = x.treeFocused ? x.currentTree : -1;
  bo::BusinessObject* sel = x.chain.empty() ? nullptr : x.chain.front();
  auto is = [&](const char* cls) { return IsOf(sel, QString::fromLatin1(cls)); };
  auto set = [&](int command, bool visible, bool enabled) {
    st[size_t(command)].visible = visible;
    st[size_t(command)].enabled = enabled;
  };

  // Information: shown by the class of the current tree's selection, usable
  // only while a tree has the focus.
  const std::pair<int, const char*> inform[] = {
      {ActionInformMaterialGroup, "MaterialGroup"}, {ActionInformProcessingGroup, "ProcessingGroup"},
      {ActionInformShapeGroup, "ShapeGroup"},       {ActionInformMaterial, "Material"},
      {ActionInformProcessing, "Processing"},       {ActionInformShape, "Shape"},
      {ActionInformSortament, "Sortament"},         {ActionInformDocum, "GOST"}};
  for (const auto& [command, cls] : inform) set(command, is(cls), is(cls) && tree >= 0);
  const bool node = tree == KindClassify && is("ClassificationNode");
  const bool leaf = tree == KindClassify && is("ClassificationLeaf");
  set(ActionInformClassificationNode, node, node);
  set(ActionInformClassificationLeaf, leaf, leaf);

  set(ActionInsertToSelected, true, tree >= 0 && sel);
  set(ActionSearch, true, x.systemExists);
  set(ActionSelectExt, SelectExtVisible(x), SelectExtEnabled(x));
  set(ActionSetup, true, x.systemExists);

  // Cut and paste in the group trees.
  const bool groupTree = isGroupTree(tree);
  const bool element = groupTree && (is(groupClass(tree)) || is(leafClass(tree)));
  set(ActionCut, E && groupTree, E && element);
  set(ActionPaste, E && groupTree, E && groupTree && PasteAllowed(sel, x.cutElement));
  set(ActionClipBoardInfo, E, x.clipboardCount > 0);

  // New, change and delete of the group trees' objects.
  const int groupNew[] = {ActionNewMaterialGroup, ActionNewProcessingGroup, ActionNewShapeGroup};
  const int leafNew[] = {ActionNewMaterial, ActionNewProcessing, ActionNewShape};
  const int groupUpdate[] = {ActionUpdateMaterialGroup, ActionUpdateProcessingGroup, ActionUpdateShapeGroup};
  const int groupDelete[] = {ActionDeleteMaterialGroup, ActionDeleteProcessingGroup, ActionDeleteShapeGroup};
  const int leafDelete[] = {ActionDeleteMaterial, ActionDeleteProcessing, ActionDeleteShape};
  for (int k = KindMaterial; k <= KindShape; ++k) {
    const bool here = E && tree == k;
    set(groupNew[k], here, here && x.systemExists);
    set(leafNew[k], here, here && NearestOf(x.chain, QString::fromLatin1(groupClass(k))));
    const bool group = here && is(groupClass(k));
    set(groupUpdate[k], group, group);
    set(groupDelete[k], group, group);
    const bool leafHere = here && is(leafClass(k));
    set(leafDelete[k], leafHere, leafHere);
  }
  // Change material, processing, shape and sortament in every tree that shows them.
  const bool docTree = isDocTree(tree);
  auto changeIn = [&](int command, const char* cls, std::initializer_list<int> trees) {
    const bool in = std::find(trees.begin(), trees.end(), tree) != trees.end() || docTree;
    set(command, E && in && is(cls), E && in && is(cls));
  };
  changeIn(ActionUpdateMaterial, "Material", {KindMaterial, KindProcessing, KindShape});
  changeIn(ActionUpdateProcessing, "Processing", {KindProcessing});
  changeIn(ActionUpdateShape, "Shape", {KindShape});
  changeIn(ActionUpdateSortament, "Sortament", {KindMaterial});

  // Documents.
  set(ActionNewDocum, E && isDocTree(x.currentTree), E && docTree);
  set(ActionUpdateDocum, E && docTree && is("GOST"), E && docTree && is("GOST"));
  set(ActionDeleteDocum, E && docTree && is("GOST"), E && docTree && is("GOST"));
  set(ActionNewSortament, E && tree == KindDocSort, E && tree == KindDocSort && sel);
  set(ActionDeleteSortament, E && tree == KindDocSort && is("Sortament"),
      E && tree == KindDocSort && is("Sortament"));

  // The external classifier, by the abilities of its library.
  const LegacyAbilities& L = x.legacy;
  const bool inClassifier = tree == KindClassify;
  QString parentKey;  // the key the new object would go under
  bool canPlace = false;
  if (leaf) {
    parentKey = text(member(sel, u"partOfM"), u"ExtKey");
    canPlace = true;
  } else if (node) {
    canPlace = true;
  }
  auto canAdd = [&](const char* cls, const QString& key) {
    return canPlace && L.canAdd && L.canAdd(QString::fromLatin1(cls), key);
  };
  QString nodeKey = parentKey;
  if (node) nodeKey = member(sel, u"partOfG") ? text(sel, u"ExtKey") : QString();
  const QString leafKey = node ? text(sel, u"ExtKey") : parentKey;
  const bool newNode = E && inClassifier && L.createNode;
  const bool newLeaf = E && inClassifier && L.createLeaf;
  set(ActionNewClassificationNode, newNode, newNode && canAdd("ClassificationNode", nodeKey));
  set(ActionNewClassificationLeaf, newLeaf, newLeaf && canAdd("ClassificationLeaf", leafKey));
  set(ActionUpdateClassificationNode, E && L.updateNode && node, E && L.updateNode && node);
  set(ActionUpdateClassificationLeaf, E && L.updateLeaf && leaf, E && L.updateLeaf && leaf);
  const bool emptyNode = node && count(sel, u"partsG->size") == 0 && count(sel, u"partsM->size") == 0;
  set(ActionDeleteClassificationNode, E && L.deleteNode && node, E && L.deleteNode && emptyNode);
  set(ActionDeleteClassificationLeaf, E && L.deleteLeaf && leaf, E && L.deleteLeaf && leaf);
  const bool prototype = leaf && member(sel, u"protoType");
  set(ActionSearchProtoType, prototype, prototype);
  set(ActionShowLegacyMat, false, false);
  for (int command : {ActionMakeLegacyStatus, ActionLegacyPrototypeOnly, ActionLegacyNotPrototypeOnly})
    set(command, false, inClassifier);
  set(ActionApplyLegacyFilters, false, inClassifier && L.filters);

  set(ActionCodification, E, true);
  set(ActionCategory, E, true);
  set(ActionUser, false, false);
  set(ActionExport, false, false);

  // Check marks.
  st[ActionEditor].checked = E;
  st[ActionShowToolBar].checked = x.toolBar;
  st[ActionShowStatusBar].checked = x.statusBar;
  st[ActionShowProperties].checked = x.properties;
  st[ActionShowParams].checked = x.params;
  st[ActionViewCO].checked = x.viewCO;
  st[ActionOnlySE].checked = x.onlySE;
  st[ActionObjectHelp].checked = x.objectHelp;
  st[ActionSelected].checked = x.favourites;
  for (int d = 0; d < 4; ++d) st[size_t(ActionDocMat + d)].checked = x.documentKind == d;

  // Keys: a shared key goes only to a shown command, so it always reaches
  // the one that applies.
  for (int command = 0; command < CommandCount; ++command) {
    const QString& key = Commands()[size_t(command)].key;
    st[size_t(command)].key = !SharesKey(command) || st[size_t(command)].visible ? key : QString();
  }
  return st;
}

}  // namespace mainwindow

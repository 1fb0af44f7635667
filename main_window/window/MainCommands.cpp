/*
 * Decides which commands of the catalogue window are shown, usable and checked, and where they sit
 * in its menus, pop-ups and tool bar. One constant table drives it all: a record holds a command's
 * texts, key, places, rule and run step, and compile-time checks keep the records in the order of
 * the command numbers. ComputeCommands wraps a CommandContext in a Rules object, runs each
 * record's rule on it and then hands out the keys. The menu and tool-bar lists come from the same
 * records, sorted by block and order, and are built once on first use. The free functions before
 * the table answer single questions about the selected object and its chain, and the rules use
 * some of them too.
 */
#include "main_window/window/MainCommands.h"

#include <algorithm>

#include "main_window/window/MainWindowLogic.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ocl/Ocl.h"

namespace mainwindow {

namespace {
// The captions are Cyrillic literals in UTF-8, so they have to be decoded as such. The fromLatin1
// calls elsewhere in this file are for plain ASCII texts such as class names and icon names.
QString s(const char* text) { return QString::fromUtf8(text); }

// Both tests are range checks, so the document kinds have to stay next to each other in the
// enumeration, and so do the three group kinds. A kind put in between would silently count as one
// of them.
bool isDocTree(int kind) { return kind >= KindDocMat && kind <= KindDocProc; }
bool isGroupTree(int kind) { return kind >= KindMaterial && kind <= KindShape; }

// The group and leaf classes of each group tree.
const char* groupClass(int kind) {
  // Indexed by the kind itself without a check, so material, processing and shape have to be 0, 1
  // and 2 in this order. Callers pass one of these kinds or test isGroupTree first; -1, the value
  // for no focused tree, would read outside the array.
  static const char* const names[] = {"MaterialGroup", "ProcessingGroup", "ShapeGroup"};
  return names[kind];
}
const char* leafClass(int kind) {
  // Has the same order and the same limits as the array in groupClass, because callers use one
  // kind to index both.
  static const char* const names[] = {"Material", "Processing", "Shape"};
  return names[kind];
}

// Follows an OCL expression from the object to another object. A null start, a failed evaluation
// and an empty result all come back as null, so a rule can chain calls without tests of its own:
// text(member(sel, u"partOfM"), u"ExtKey") simply gives an empty string for an object without a
// parent.
bo::BusinessObject* member(bo::BusinessObject* o, const char16_t* ocl) {
  if (!o) return nullptr;
  try {
    // Evaluation reports trouble by throwing. The rules run while command states are computed, so
    // an expression that does not fit the object must end in a plain answer here and not stop the
    // whole pass.
    return bo::ocl::evaluate(o->system(), o, ocl).object;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Null, a failed evaluation and a value that is no number all give 0, the same answer as an empty
// collection, so a caller cannot tell these cases apart.
int count(bo::BusinessObject* o, const char16_t* ocl) {
  if (!o) return 0;
  try {
    return bo::ocl::evaluate(o->system(), o, ocl).value.toInt();
  } catch (const std::exception&) {
    return 0;
  }
}

// Gives an empty string for null or a failed evaluation, which callers then see exactly as they
// see an attribute that is empty.
QString text(bo::BusinessObject* o, const char16_t* ocl) {
  if (!o) return {};
  try {
    return bo::ocl::evaluate(o->system(), o, ocl).value.toString();
  } catch (const std::exception&) {
    return {};
  }
}
}  // namespace

// Takes the first match, and the chain starts with the selected object, so a selected group is its
// own nearest group and a selected leaf falls through to the entries after it. Null means that no
// entry is of the class.
bo::BusinessObject* NearestOf(const std::vector<bo::BusinessObject*>& chain, const QString& className) {
  for (bo::BusinessObject* o : chain)
    if (IsOf(o, className)) return o;
  return nullptr;
}

// Tells whether the cut object may go into the selected group. The target has to be a group, and
// the cut object a group or leaf of the same kind: a Shape fits into a ShapeGroup but not into a
// MaterialGroup. Null on either side and pasting an object into itself are refused first, so
// callers may pass whatever they have, including an empty cut element.
bool PasteAllowed(bo::BusinessObject* selected, bo::BusinessObject* cut) {
  if (!selected || !cut || selected == cut || !IsOf(selected, QStringLiteral("AbsTreeNode"))) return false;
  bool kindsMatch = false;
  // Only the kind whose group class fits the target writes the result. A target that is no group
  // of the three kinds leaves it false, and the paste is refused below.
  for (int k = KindMaterial; k <= KindShape; ++k)
    if (IsOf(selected, QString::fromLatin1(groupClass(k))))
      kindsMatch =
          IsOf(cut, QString::fromLatin1(groupClass(k))) || IsOf(cut, QString::fromLatin1(leafClass(k)));
  if (!kindsMatch) return false;
  // A leaf has nothing beneath it, so it cannot form a loop and needs no look at the parents.
  if (!IsOf(cut, QStringLiteral("AbsTreeNode"))) return true;
  // No group into its own descendant.
  const auto parents = ParentGroups(selected);
  // If group A holds group B, and A is cut while B is selected, A is found among the parents of B
  // and the paste is refused; otherwise the two would hang under each other, cut off from the
  // tree. The reverse, B into A, passes, because B is no parent of A.
  return std::find(parents.begin(), parents.end(), cut) == parents.end();
}

// Finds the object that a search starts from. In the classifier only a ClassificationNode counts,
// so a selected leaf gives way to the nearest node in its chain. In the other trees a group and a
// document count alike, and whichever comes first in the chain wins. Null means that the chain
// offers no context.
bo::BusinessObject* SearchContext(int treeKind, const std::vector<bo::BusinessObject*>& chain) {
  if (treeKind == KindClassify) return NearestOf(chain, QStringLiteral("ClassificationNode"));
  // One pass tests both classes per entry. Two calls of NearestOf, one per class, would prefer a
  // distant group to a nearer document.
  for (bo::BusinessObject* o : chain)
    if (IsOf(o, QStringLiteral("AbsTreeNode")) || IsOf(o, QStringLiteral("GOST"))) return o;
  return nullptr;
}

// Gives the model class for each of the four document trees. For any other tree the name is empty,
// so a caller has to be ready for that before it uses the name to create or look up objects.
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

// Both conditions are needed: selection mode alone does not show the command when no automation
// object is counted.
bool SelectExtVisible(const CommandContext& x) { return x.selectionMode && x.automationObjects > 0; }

// Works on currentTree and not on the focused tree, so "Выбрать" stays usable when the focus moves
// to another part of the window. The tests in the first line also protect the ones below, which
// dereference the front of the chain.
bool SelectExtEnabled(const CommandContext& x) {
  if (!SelectExtVisible(x) || x.currentTree < 0 || x.chain.empty() || !x.chain.front()) return false;
  // An empty list of accepted classes sets no limit, so any selected object will do.
  if (x.acceptedClasses.isEmpty()) return true;
  // Compares the object's own class name, ignoring case. Unlike the IsOf tests elsewhere it takes
  // no account of base classes, so a list with only "GOST" does not accept an object whose class
  // is GOST_Mat.
  return x.acceptedClasses.contains(x.chain.front()->classInfo().name, Qt::CaseInsensitive);
}

namespace {

// Where a command sits: a menu, a pop-up, the "Вид" drop-down or a row of
// the tool bar; its block there (separators part the blocks) and its order
// in the block (by tens, so a new entry fits between two).
enum class Bar {
  // Stays the default of Place::bar. Records with fewer than three places leave the rest of their
  // array at this value, and since no list is built for it, the unused places drop out by
  // themselves.
  None,
  FileMenu,
  EditorMenu,
  ViewMenu,
  ServiceMenu,
  HelpMenu,
  TreePopup,
  ViewDropDown,
  ToolBarRow1,
  ToolBarRow2,
  DocumentPopup
};
// Block and order count only within one bar, so the same command can stand early in a menu and
// late in a tool-bar row. Two items with the same bar, block and order would have no defined
// sequence.
struct Place {
  Bar bar = Bar::None;
  int block = 0;
  int order = 0;
};

// The three helpers stand for the three ways a command behaves. With shown() it can stay visible
// but greyed out, with both() it disappears as soon as it cannot be used, and with mark() it is
// always there and only its check mark changes.
CommandState shown(bool visible, bool enabled) { return {visible, enabled}; }
CommandState both(bool on) { return {on, on}; }
CommandState mark(bool checked) { return {true, true, checked}; }

// What the rules read: the context, and the current tree and its selected
// object while the tree has the focus.
struct Rules {
  // The tree becomes -1 when no tree has the focus, which turns off every rule that asks for a
  // certain tree, while sel keeps the selected object. That difference lets a rule leave a command
  // visible but unusable. An empty chain gives a null sel. The context is held by reference, so it
  // has to outlive this object.
  explicit Rules(const CommandContext& context)
      : x(context),
        E(context.editing),
        tree(context.treeFocused ? context.currentTree : -1),
        sel(context.chain.empty() ? nullptr : context.chain.front()) {}
  // An empty chain passes its null on to IsOf as it is, and the rules count on getting false for
  // it.
  bool is(const char* cls) const { return IsOf(sel, QString::fromLatin1(cls)); }
  // Needs the classifier tree to have the focus as well, so commands built on this test vanish
  // when the focus leaves it.
  bool inClassifier(const char* cls) const { return tree == KindClassify && is(cls); }
  // True only in edit mode with the focus in the tree of this kind. The rules for new, change and
  // delete build on it, and so those commands are hidden while the window is only reading.
  bool here(int kind) const { return E && tree == kind; }

  // Information: shown by the class of the current tree's selection, usable
  // only while a tree has the focus.
  CommandState inform(const char* cls) const { return shown(is(cls), is(cls) && tree >= 0); }
  // Differs from inform in that it also hides the command when the tree loses the focus. Edit mode
  // plays no part in either, as looking at information changes nothing.
  CommandState classified(const char* cls) const { return both(inClassifier(cls)); }

  // Cut and paste, new, change and delete in the group trees.
  CommandState cut() const {
    // Has to be known before groupClass and leafClass are called. In the expression below it
    // stands to the left of them, and the short circuit keeps -1 and the document kinds from being
    // used as an index.
    const bool groupTree = isGroupTree(tree);
    return shown(E && groupTree, E && groupTree && (is(groupClass(tree)) || is(leafClass(tree))));
  }
  CommandState paste() const {
    const bool groupTree = isGroupTree(tree);
    // Shown in any focused group tree in edit mode, even when nothing has been cut; PasteAllowed
    // refuses the null cut element, and the command is then greyed out.
    return shown(E && groupTree, E && groupTree && PasteAllowed(sel, x.cutElement));
  }
  // Asks for no selected object, only for an existing system, so the first group can be made in an
  // empty tree.
  CommandState newGroup(int kind) const { return shown(here(kind), here(kind) && x.systemExists); }
  CommandState newLeaf(int kind) const {
    // The selected object need not be a group. With a material selected, its group further along
    // the chain is found and the command is usable; without any group in the chain it is shown but
    // greyed out.
    return shown(here(kind), here(kind) && NearestOf(x.chain, QString::fromLatin1(groupClass(kind))));
  }
  // Change and delete of groups and leaves share F4 and Del. As a selected object is either a
  // group or a leaf of the kind, hiding the one that does not fit leaves the key to the other.
  CommandState group(int kind) const { return both(here(kind) && is(groupClass(kind))); }
  CommandState leaf(int kind) const { return both(here(kind) && is(leafClass(kind))); }

  // Change material, processing, shape and sortament in every tree that
  // shows them; new, change and delete of documents and sortaments.
  CommandState changeIn(const char* cls, std::initializer_list<int> trees) const {
    // The list names group trees only, and the document trees are always added. For the sortament
    // rule with {KindMaterial} the command works in the material tree and in all four document
    // trees, but not in the shape tree. The -1 for no focus is in neither set.
    const bool in = std::find(trees.begin(), trees.end(), tree) != trees.end() || isDocTree(tree);
    return both(E && in && is(cls));
  }
  // Tests for GOST and not for the class DocumentClass gives for the tree, so one rule serves all
  // four document trees.
  CommandState document() const { return both(E && isDocTree(tree) && is("GOST")); }
  // Visibility follows currentTree and usability the focused tree. When the focus leaves a
  // document tree, the command therefore stays in place greyed out, whereas the new commands of
  // the group trees disappear.
  CommandState newDocument() const { return shown(E && isDocTree(x.currentTree), E && isDocTree(tree)); }
  // Any selected object in the sortament documents is enough; its class is not tested here.
  CommandState newSortament() const { return shown(here(KindDocSort), here(KindDocSort) && sel); }
  CommandState sortament() const { return both(here(KindDocSort) && is("Sortament")); }

  // The external classifier, by the abilities of its library.
  CommandState classifier(bool ability, const char* cls) const {
    // The ability comes from the library's description in the context, so a library that cannot
    // change or delete a node or leaf has the command hidden and not merely greyed out.
    return both(E && ability && inClassifier(cls));
  }
  // Shown when the library can create nodes at all, and usable when it agrees to one at this
  // place. The place is given by the external key of the parent, worked out from the selection.
  CommandState newClassificationNode() const {
    const bool on = here(KindClassify) && x.legacy.createNode;
    // Leaves before any OCL is evaluated, so the key is only looked up when the command can be
    // shown.
    if (!on) return shown(false, false);
    // Under the selected node, unless that is a root; beside the selected leaf.
    const QString key = inClassifier("ClassificationNode")
                            ? (member(sel, u"partOfG") ? text(sel, u"ExtKey") : QString())
                            : leafParentKey();
    return shown(on, canAdd("ClassificationNode", key));
  }
  CommandState newClassificationLeaf() const {
    const bool on = here(KindClassify) && x.legacy.createLeaf;
    if (!on) return shown(false, false);
    // Here a root needs no special case: a leaf goes directly into the selected node, so the
    // node's own key is passed whether or not it has a parent. With a leaf selected the key is
    // that of its node.
    const QString key = inClassifier("ClassificationNode") ? text(sel, u"ExtKey") : leafParentKey();
    return shown(on, canAdd("ClassificationLeaf", key));
  }
  CommandState deleteClassificationNode() const {
    const bool on = E && x.legacy.deleteNode && inClassifier("ClassificationNode");
    // Only an empty node may go. One with subgroups in partsG or leaves in partsM keeps its delete
    // command visible but greyed out. The counts are asked for only when the command is shown,
    // thanks to the short circuit.
    return shown(on, on && count(sel, u"partsG->size") == 0 && count(sel, u"partsM->size") == 0);
  }
  CommandState prototype() const {
    // A leaf without a prototype, or one whose prototype cannot be read, hides the command.
    return both(inClassifier("ClassificationLeaf") && member(sel, u"protoType"));
  }

  // A reference, not a copy: the rules read flags such as systemExists and the library's abilities
  // straight from the caller's context.
  const CommandContext& x;
  const bool E;
  const int tree;  // the current tree while it has the focus, else -1
  // Null when nothing is selected. It is borrowed from the chain and stays set without the focus,
  // so a rule that must not act then has to test tree as well.
  bo::BusinessObject* const sel;

 private:
  QString leafParentKey() const {
    // Gives an empty key when the selection is no leaf or when the leaf has no node above it,
    // because text() accepts the null that member() returns.
    return inClassifier("ClassificationLeaf") ? text(member(sel, u"partOfM"), u"ExtKey") : QString();
  }
  bool canAdd(const char* cls, const QString& key) const {
    // The class name given here is that of the object to be created, not of the selected one; the
    // selection only has to be some node or leaf of the classifier. The callback is optional, and
    // without it nothing can be added, so it is tested before the call.
    return (inClassifier("ClassificationLeaf") || inClassifier("ClassificationNode")) && x.legacy.canAdd &&
           x.legacy.canAdd(QString::fromLatin1(cls), key);
  }
};

// Each helper fills one of the two step pointers and leaves the other null, so a record runs
// either in the logic or in the window. The check after the table refuses a record with neither.
constexpr CommandRun logic(void (LogicCommands::*step)(int)) { return {step, nullptr}; }
constexpr CommandRun window(bool (WindowCommands::*step)(int)) { return {nullptr, step}; }

// A command's texts: name, caption, key, help topic, check mark.
struct CommandTexts {
  // Plain character pointers let the whole table be a compile-time constant. Commands() turns them
  // into QStrings later. An empty key means that the command has none.
  const char* name;
  const char* caption;
  const char* key;
  int help;
  bool checkable = false;
};

// One command: its texts, how it carries its key and its icon, its places,
// its rule (none: always shown and usable) and the step that runs it.
struct CommandRecord {
  // Has to equal the record's position in the table, since SharesKey finds a record by using the
  // command number as an index.
  Command id;
  CommandTexts texts;
  KeyUse keyUse = KeyUse::Own;
  const char* alsoKey = "";
  const char* icon = "";
  // Room for three places, such as a menu, the tree pop-up and a tool-bar row. A command needing a
  // fourth needs a larger array here.
  std::array<Place, 3> places{};
  // A bare function pointer, so the lambdas in the table cannot capture anything and get all they
  // need from Rules. When it is null, ComputeCommands leaves the state at its defaults.
  CommandState (*rule)(const Rules&) = nullptr;
  CommandRun run;
};

using L = LogicCommands;
using W = WindowCommands;

// The command table, in the order of the commands. A record keeps its
// fields on a few lines, which the formatter would spread one to a line.
// clang-format off
constexpr CommandRecord kCommandTable[] = {
    {.id = ActionInfo, .texts = {"ActionInfo", "Подробнее...", "F3", 200},
     .run = window(&W::ShowSelectedInformation)},
    {.id = ActionInformMaterialGroup,
     .texts = {"ActionInformMaterialGroup", "Подробнее о группе материалов...", "F3", 130},
     .keyUse = KeyUse::MenuOnly, .icon = "dialog-information",
     .places = {{{Bar::EditorMenu, 3, 10}, {Bar::TreePopup, 3, 10}, {Bar::ToolBarRow1, 1, 70}}},
     .rule = [](const Rules& r) { return r.inform("MaterialGroup"); },
     .run = window(&W::ShowSelectedInformation)},
    {.id = ActionInformProcessingGroup,
     .texts = {"ActionInformProcessingGroup", "Подробнее о группе обработок...", "F3", 138},
     .keyUse = KeyUse::MenuOnly, .icon = "dialog-information",
     .places = {{{Bar::EditorMenu, 3, 30}, {Bar::TreePopup, 3, 30}, {Bar::ToolBarRow1, 1, 90}}},
     .rule = [](const Rules& r) { return r.inform("ProcessingGroup"); },
     .run = window(&W::ShowSelectedInformation)},
    {.id = ActionInformShapeGroup,
     .texts = {"ActionInformShapeGroup", "Подробнее о группе форм...", "F3", 146},
     .keyUse = KeyUse::MenuOnly, .icon = "dialog-information",
     .places = {{{Bar::EditorMenu, 3, 50}, {Bar::TreePopup, 3, 50}, {Bar::ToolBarRow1, 1, 110}}},
     .rule = [](const Rules& r) { return r.inform("ShapeGroup"); },
     .run = window(&W::ShowSelectedInformation)},
    {.id = ActionInformMaterial, .texts = {"ActionInformMaterial", "Подробнее о материале...", "F3", 126},
     .keyUse = KeyUse::MenuOnly, .icon = "dialog-information",
     .places = {{{Bar::EditorMenu, 3, 20}, {Bar::TreePopup, 3, 20}, {Bar::ToolBarRow1, 1, 80}}},
     .rule = [](const Rules& r) { return r.inform("Material"); }, .run = window(&W::ShowSelectedInformation)},
    {.id = ActionInformProcessing,
     .texts = {"ActionInformProcessing", "Подробнее об обработке...", "F3", 134},
     .keyUse = KeyUse::MenuOnly, .icon = "dialog-information",
     .places = {{{Bar::EditorMenu, 3, 40}, {Bar::TreePopup, 3, 40}, {Bar::ToolBarRow1, 1, 100}}},
     .rule = [](const Rules& r) { return r.inform("Processing"); },
     .run = window(&W::ShowSelectedInformation)},
    {.id = ActionInformShape, .texts = {"ActionInformShape", "Подробнее о форме...", "F3", 142},
     .keyUse = KeyUse::MenuOnly, .icon = "dialog-information",
     .places = {{{Bar::EditorMenu, 3, 60}, {Bar::TreePopup, 3, 60}, {Bar::ToolBarRow1, 1, 120}}},
     .rule = [](const Rules& r) { return r.inform("Shape"); }, .run = window(&W::ShowSelectedInformation)},
    {.id = ActionInformSortament, .texts = {"ActionInformSortament", "Подробнее о сортаменте...", "F3", 172},
     .keyUse = KeyUse::MenuOnly, .icon = "dialog-information",
     .places = {{{Bar::EditorMenu, 3, 70}, {Bar::TreePopup, 3, 70}, {Bar::ToolBarRow1, 1, 130}}},
     .rule = [](const Rules& r) { return r.inform("Sortament"); },
     .run = window(&W::ShowSelectedInformation)},
    {.id = ActionInformDocum, .texts = {"ActionInformDocum", "Подробнее о документе...", "F3", 118},
     .keyUse = KeyUse::MenuOnly, .icon = "dialog-information",
     .places = {{{Bar::EditorMenu, 3, 80}, {Bar::TreePopup, 3, 80}, {Bar::ToolBarRow1, 1, 140}}},
     .rule = [](const Rules& r) { return r.inform("GOST"); }, .run = window(&W::ShowSelectedInformation)},
    {.id = ActionInformClassificationNode,
     .texts = {"ActionInformClassificationNode", "Подробнее о группе классификации..", "F3", 0},
     .keyUse = KeyUse::MenuOnly, .icon = "dialog-information",
     .places = {{{Bar::EditorMenu, 3, 100}, {Bar::TreePopup, 3, 100}, {Bar::ToolBarRow1, 1, 160}}},
     .rule = [](const Rules& r) { return r.classified("ClassificationNode"); },
     .run = window(&W::ShowSelectedInformation)},
    {.id = ActionInformClassificationLeaf,
     .texts = {"ActionInformClassificationLeaf", "Подробнее об объекте классификации...", "F3", 0},
     .keyUse = KeyUse::MenuOnly, .icon = "dialog-information",
     .places = {{{Bar::EditorMenu, 3, 90}, {Bar::TreePopup, 3, 90}, {Bar::ToolBarRow1, 1, 150}}},
     .rule = [](const Rules& r) { return r.classified("ClassificationLeaf"); },
     .run = window(&W::ShowSelectedInformation)},
    {.id = ActionInsertToSelected,
     .texts = {"ActionInsertToSelected", "Включить в избранное", "Shift+Ins", 100},
     .icon = "bookmark-new",
     .places = {{{Bar::EditorMenu, 1, 10}, {Bar::TreePopup, 1, 10}, {Bar::ToolBarRow1, 1, 50}}},
     .rule = [](const Rules& r) { return shown(true, r.tree >= 0 && r.sel); },
     .run = logic(&L::AddToFavourites)},
    {.id = ActionSearch, .texts = {"ActionSearch", "Поиск...", "Ctrl+F", 103},
     .icon = "edit-find",
     .places = {{{Bar::ServiceMenu, 1, 30}, {Bar::ToolBarRow1, 1, 20}}},
     .rule = [](const Rules& r) { return shown(true, r.x.systemExists); }, .run = window(&W::OpenSearch)},
    {.id = ActionSelectExt, .texts = {"ActionSelectExt", "Выбрать", "Ctrl+Return", 104},
     .alsoKey = "Ctrl+Enter", .icon = "object-select",
     .places = {{{Bar::FileMenu, 1, 10}, {Bar::TreePopup, 1, 40}, {Bar::ToolBarRow1, 1, 10}}},
     .rule = [](const Rules& r) { return shown(SelectExtVisible(r.x), SelectExtEnabled(r.x)); },
     .run = window(&W::SelectForClient)},
    {.id = ActionCollapse, .texts = {"ActionCollapse", "Свернуть дерево", "F5", 147},
     .icon = "view-restore",
     .places = {{{Bar::ServiceMenu, 1, 40}, {Bar::TreePopup, 4, 10}, {Bar::ToolBarRow1, 1, 40}}},
     .run = window(&W::ReadAgainAndCollapse)},
    {.id = ActionEditor, .texts = {"ActionEditor", "Режим редактирования", "", 148, true},
     .places = {{{Bar::ServiceMenu, 3, 20}}},
     .rule = [](const Rules& r) { return mark(r.x.editing); }, .run = window(&W::SwitchEditing)},
    {.id = ActionShowToolBar, .texts = {"ActionShowToolBar", "Панель инструментов", "", 149, true},
     .places = {{{Bar::ViewMenu, 1, 10}, {Bar::ViewDropDown, 1, 10}}},
     .rule = [](const Rules& r) { return mark(r.x.toolBar); }, .run = window(&W::ToggleToolBar)},
    {.id = ActionShowStatusBar, .texts = {"ActionShowStatusBar", "Строка состояния", "", 150, true},
     .places = {{{Bar::ViewMenu, 1, 20}, {Bar::ViewDropDown, 1, 20}}},
     .rule = [](const Rules& r) { return mark(r.x.statusBar); }, .run = window(&W::TogglePart)},
    {.id = ActionShowProperties, .texts = {"ActionShowProperties", "Панель свойств", "", 152, true},
     .places = {{{Bar::ViewMenu, 1, 30}, {Bar::ViewDropDown, 1, 30}}},
     .rule = [](const Rules& r) { return mark(r.x.properties); }, .run = window(&W::TogglePart)},
    {.id = ActionShowParams, .texts = {"ActionShowParams", "Параметры объекта", "", 151, true},
     .places = {{{Bar::ViewMenu, 1, 40}, {Bar::ViewDropDown, 1, 40}}},
     .rule = [](const Rules& r) { return mark(r.x.params); }, .run = window(&W::TogglePart)},
    {.id = ActionViewCO, .texts = {"ActionViewCO", "Строка выбранного объекта", "", 153, true},
     .places = {{{Bar::ViewMenu, 1, 50}, {Bar::ViewDropDown, 1, 50}}},
     .rule = [](const Rules& r) { return mark(r.x.viewCO); }, .run = window(&W::TogglePart)},
    {.id = ActionOnlySE,
     .texts = {"ActionOnlySE", "Показать материалы с учетом применяемости", "", 114, true},
     .icon = "emblem-ok",
     .places = {{{Bar::ViewMenu, 2, 10}, {Bar::ViewDropDown, 2, 10}, {Bar::ToolBarRow1, 1, 60}}},
     .rule = [](const Rules& r) { return mark(r.x.onlySE); }, .run = window(&W::SwitchApplicability)},
    {.id = ActionObjectHelp, .texts = {"ActionObjectHelp", "Объектная", "", 200, true},
     .icon = "help-browser",
     .places = {{{Bar::HelpMenu, 1, 20}, {Bar::ToolBarRow2, 1, 270}}},
     .rule = [](const Rules& r) { return mark(r.x.objectHelp); }, .run = window(&W::ToggleObjectHelp)},
    {.id = ActionSelected, .texts = {"ActionSelected", "Избранное", "F6", 62, true},
     .icon = "starred",
     .places = {{{Bar::ServiceMenu, 1, 10}, {Bar::ToolBarRow2, 1, 230}}},
     .rule = [](const Rules& r) { return mark(r.x.favourites); }, .run = window(&W::ToggleFavourites)},
    {.id = ActionCut, .texts = {"ActionCut", "Вырезать", "Ctrl+X", 179},
     .icon = "edit-cut",
     .places = {{{Bar::EditorMenu, 4, 10}, {Bar::TreePopup, 5, 10}, {Bar::ToolBarRow2, 1, 210}}},
     .rule = [](const Rules& r) { return r.cut(); }, .run = logic(&L::Cut)},
    {.id = ActionPaste, .texts = {"ActionPaste", "Вставить", "Ctrl+V", 180},
     .icon = "edit-paste",
     .places = {{{Bar::EditorMenu, 4, 20}, {Bar::TreePopup, 5, 20}, {Bar::ToolBarRow2, 1, 220}}},
     .rule = [](const Rules& r) { return r.paste(); }, .run = logic(&L::Paste)},
    {.id = ActionSetup, .texts = {"ActionSetup", "Настройка...", "Shift+U", 155},
     .places = {{{Bar::ServiceMenu, 3, 10}}},
     .rule = [](const Rules& r) { return shown(true, r.x.systemExists); }, .run = window(&W::OpenSetup)},
    {.id = ActionExit, .texts = {"ActionExit", "Выход", "Alt+X", 181},
     .places = {{{Bar::FileMenu, 2, 10}}},
     .run = window(&W::Exit)},
    {.id = ActionPropDef, .texts = {"ActionPropDef", "Свойства...", "Alt+P", 156},
     .places = {{{Bar::ServiceMenu, 2, 10}}},
     .run = logic(&L::ShowManager)},
    {.id = ActionContext, .texts = {"ActionContext", "Контексты...", "Alt+K", 157},
     .places = {{{Bar::ServiceMenu, 2, 20}}},
     .run = logic(&L::ShowManager)},
    {.id = ActionClipBoardInfo, .texts = {"ActionClipBoardInfo", "Буфер обмена...", "Shift+F3", 154},
     .places = {{{Bar::ServiceMenu, 4, 10}, {Bar::TreePopup, 4, 20}}},
     .rule = [](const Rules& r) { return shown(r.E, r.x.clipboardCount > 0); }, .run = logic(&L::ShowWindow)},
    {.id = ActionNewMaterialGroup,
     .texts = {"ActionNewMaterialGroup", "Новая группа материалов...", "Ctrl+Ins", 127},
     .keyUse = KeyUse::Shared, .icon = "folder-new",
     .places = {{{Bar::EditorMenu, 3, 110}, {Bar::TreePopup, 3, 110}, {Bar::ToolBarRow1, 1, 170}}},
     .rule = [](const Rules& r) { return r.newGroup(KindMaterial); }, .run = logic(&L::NewGroup)},
    {.id = ActionNewProcessingGroup,
     .texts = {"ActionNewProcessingGroup", "Новая группа обработок...", "Ctrl+Ins", 135},
     .keyUse = KeyUse::Shared, .icon = "folder-new",
     .places = {{{Bar::EditorMenu, 3, 120}, {Bar::TreePopup, 3, 120}, {Bar::ToolBarRow1, 1, 180}}},
     .rule = [](const Rules& r) { return r.newGroup(KindProcessing); }, .run = logic(&L::NewGroup)},
    {.id = ActionNewShapeGroup, .texts = {"ActionNewShapeGroup", "Новая группа форм...", "Ctrl+Ins", 143},
     .keyUse = KeyUse::Shared, .icon = "folder-new",
     .places = {{{Bar::EditorMenu, 3, 130}, {Bar::TreePopup, 3, 130}, {Bar::ToolBarRow1, 1, 190}}},
     .rule = [](const Rules& r) { return r.newGroup(KindShape); }, .run = logic(&L::NewGroup)},
    {.id = ActionNewMaterial, .texts = {"ActionNewMaterial", "Новый материал...", "Ins", 123},
     .keyUse = KeyUse::Shared, .icon = "document-new",
     .places = {{{Bar::EditorMenu, 3, 140}, {Bar::TreePopup, 3, 140}, {Bar::ToolBarRow1, 1, 210}}},
     .rule = [](const Rules& r) { return r.newLeaf(KindMaterial); }, .run = logic(&L::NewLeaf)},
    {.id = ActionNewProcessing, .texts = {"ActionNewProcessing", "Новая обработка...", "Ins", 131},
     .keyUse = KeyUse::Shared, .icon = "document-new",
     .places = {{{Bar::EditorMenu, 3, 150}, {Bar::TreePopup, 3, 150}, {Bar::ToolBarRow1, 1, 220}}},
     .rule = [](const Rules& r) { return r.newLeaf(KindProcessing); }, .run = logic(&L::NewLeaf)},
    {.id = ActionNewShape, .texts = {"ActionNewShape", "Новая форма...", "Ins", 139},
     .keyUse = KeyUse::Shared, .icon = "document-new",
     .places = {{{Bar::EditorMenu, 3, 160}, {Bar::TreePopup, 3, 160}, {Bar::ToolBarRow1, 1, 230}}},
     .rule = [](const Rules& r) { return r.newLeaf(KindShape); }, .run = logic(&L::NewLeaf)},
    {.id = ActionNewSortament, .texts = {"ActionNewSortament", "Новый сортамент...", "Ctrl+Ins", 169},
     .keyUse = KeyUse::Shared, .icon = "document-new",
     .places = {{{Bar::EditorMenu, 3, 170}, {Bar::TreePopup, 3, 170}, {Bar::ToolBarRow1, 1, 240}}},
     .rule = [](const Rules& r) { return r.newSortament(); }, .run = logic(&L::NewSortament)},
    {.id = ActionNewDocum, .texts = {"ActionNewDocum", "Новый документ...", "Ins", 115},
     .keyUse = KeyUse::Shared, .alsoKey = "Alt+Ins", .icon = "document-new",
     .places = {{{Bar::EditorMenu, 3, 180}, {Bar::TreePopup, 3, 180}, {Bar::ToolBarRow1, 1, 250}}},
     .rule = [](const Rules& r) { return r.newDocument(); }, .run = logic(&L::NewDocument)},
    {.id = ActionUpdateMaterialGroup,
     .texts = {"ActionUpdateMaterialGroup", "Изменить группу материалов...", "F4", 129},
     .keyUse = KeyUse::Shared, .icon = "document-edit",
     .places = {{{Bar::EditorMenu, 3, 220}, {Bar::TreePopup, 3, 220}, {Bar::ToolBarRow2, 1, 20}}},
     .rule = [](const Rules& r) { return r.group(KindMaterial); }, .run = logic(&L::ChangeGroup)},
    {.id = ActionUpdateProcessingGroup,
     .texts = {"ActionUpdateProcessingGroup", "Изменить группу обработок...", "F4", 137},
     .keyUse = KeyUse::Shared, .icon = "document-edit",
     .places = {{{Bar::EditorMenu, 3, 240}, {Bar::TreePopup, 3, 240}, {Bar::ToolBarRow2, 1, 40}}},
     .rule = [](const Rules& r) { return r.group(KindProcessing); }, .run = logic(&L::ChangeGroup)},
    {.id = ActionUpdateShapeGroup, .texts = {"ActionUpdateShapeGroup", "Изменить группу форм...", "F4", 145},
     .keyUse = KeyUse::Shared, .icon = "document-edit",
     .places = {{{Bar::EditorMenu, 3, 260}, {Bar::TreePopup, 3, 260}, {Bar::ToolBarRow2, 1, 60}}},
     .rule = [](const Rules& r) { return r.group(KindShape); }, .run = logic(&L::ChangeGroup)},
    {.id = ActionUpdateMaterial, .texts = {"ActionUpdateMaterial", "Изменить материал...", "F4", 125},
     .keyUse = KeyUse::Shared, .icon = "document-edit",
     .places = {{{Bar::EditorMenu, 3, 210}, {Bar::TreePopup, 3, 210}, {Bar::ToolBarRow2, 1, 10}}},
     .rule = [](const Rules& r) { return r.changeIn("Material", {KindMaterial, KindProcessing, KindShape}); },
     .run = logic(&L::ChangeLeaf)},
    {.id = ActionUpdateProcessing, .texts = {"ActionUpdateProcessing", "Изменить обработку...", "F4", 133},
     .keyUse = KeyUse::Shared, .icon = "document-edit",
     .places = {{{Bar::EditorMenu, 3, 230}, {Bar::TreePopup, 3, 230}, {Bar::ToolBarRow2, 1, 30}}},
     .rule = [](const Rules& r) { return r.changeIn("Processing", {KindProcessing}); },
     .run = logic(&L::ChangeLeaf)},
    {.id = ActionUpdateShape, .texts = {"ActionUpdateShape", "Изменить форму...", "F4", 141},
     .keyUse = KeyUse::Shared, .icon = "document-edit",
     .places = {{{Bar::EditorMenu, 3, 250}, {Bar::TreePopup, 3, 250}, {Bar::ToolBarRow2, 1, 50}}},
     .rule = [](const Rules& r) { return r.changeIn("Shape", {KindShape}); }, .run = logic(&L::ChangeLeaf)},
    {.id = ActionUpdateSortament, .texts = {"ActionUpdateSortament", "Изменить сортамент...", "F4", 171},
     .keyUse = KeyUse::Shared, .icon = "document-edit",
     .places = {{{Bar::EditorMenu, 3, 270}, {Bar::TreePopup, 3, 270}, {Bar::ToolBarRow2, 1, 70}}},
     .rule = [](const Rules& r) { return r.changeIn("Sortament", {KindMaterial}); },
     .run = logic(&L::ChangeLeaf)},
    {.id = ActionUpdateDocum, .texts = {"ActionUpdateDocum", "Изменить документ...", "F4", 117},
     .keyUse = KeyUse::Shared, .icon = "document-edit",
     .places = {{{Bar::EditorMenu, 3, 280}, {Bar::TreePopup, 3, 280}, {Bar::ToolBarRow2, 1, 80}}},
     .rule = [](const Rules& r) { return r.document(); }, .run = logic(&L::ChangeDocument)},
    {.id = ActionDeleteMaterialGroup,
     .texts = {"ActionDeleteMaterialGroup", "Удалить группу материалов", "Del", 128},
     .keyUse = KeyUse::Shared, .icon = "edit-delete",
     .places = {{{Bar::EditorMenu, 3, 310}, {Bar::TreePopup, 3, 310}, {Bar::ToolBarRow2, 1, 110}}},
     .rule = [](const Rules& r) { return r.group(KindMaterial); }, .run = logic(&L::DeleteSelected)},
    {.id = ActionDeleteProcessingGroup,
     .texts = {"ActionDeleteProcessingGroup", "Удалить группу обработок", "Del", 136},
     .keyUse = KeyUse::Shared, .icon = "edit-delete",
     .places = {{{Bar::EditorMenu, 3, 330}, {Bar::TreePopup, 3, 330}, {Bar::ToolBarRow2, 1, 130}}},
     .rule = [](const Rules& r) { return r.group(KindProcessing); }, .run = logic(&L::DeleteSelected)},
    {.id = ActionDeleteShapeGroup, .texts = {"ActionDeleteShapeGroup", "Удалить группу форм", "Del", 144},
     .keyUse = KeyUse::Shared, .icon = "edit-delete",
     .places = {{{Bar::EditorMenu, 3, 350}, {Bar::TreePopup, 3, 350}, {Bar::ToolBarRow2, 1, 150}}},
     .rule = [](const Rules& r) { return r.group(KindShape); }, .run = logic(&L::DeleteSelected)},
    {.id = ActionDeleteMaterial, .texts = {"ActionDeleteMaterial", "Удалить материал", "Del", 124},
     .keyUse = KeyUse::Shared, .icon = "edit-delete",
     .places = {{{Bar::EditorMenu, 3, 320}, {Bar::TreePopup, 3, 320}, {Bar::ToolBarRow2, 1, 120}}},
     .rule = [](const Rules& r) { return r.leaf(KindMaterial); }, .run = logic(&L::DeleteSelected)},
    {.id = ActionDeleteProcessing, .texts = {"ActionDeleteProcessing", "Удалить обработку", "Del", 132},
     .keyUse = KeyUse::Shared, .icon = "edit-delete",
     .places = {{{Bar::EditorMenu, 3, 340}, {Bar::TreePopup, 3, 340}, {Bar::ToolBarRow2, 1, 140}}},
     .rule = [](const Rules& r) { return r.leaf(KindProcessing); }, .run = logic(&L::DeleteSelected)},
    {.id = ActionDeleteShape, .texts = {"ActionDeleteShape", "Удалить форму", "Del", 140},
     .keyUse = KeyUse::Shared, .icon = "edit-delete",
     .places = {{{Bar::EditorMenu, 3, 360}, {Bar::TreePopup, 3, 360}, {Bar::ToolBarRow2, 1, 160}}},
     .rule = [](const Rules& r) { return r.leaf(KindShape); }, .run = logic(&L::DeleteSelected)},
    {.id = ActionDeleteSortament, .texts = {"ActionDeleteSortament", "Удалить сортамент", "Del", 170},
     .keyUse = KeyUse::Shared, .icon = "edit-delete",
     .places = {{{Bar::EditorMenu, 3, 370}, {Bar::TreePopup, 3, 370}, {Bar::ToolBarRow2, 1, 170}}},
     .rule = [](const Rules& r) { return r.sortament(); }, .run = logic(&L::DeleteSelected)},
    {.id = ActionDeleteDocum, .texts = {"ActionDeleteDocum", "Удалить документ", "Del", 116},
     .keyUse = KeyUse::Shared, .icon = "edit-delete",
     .places = {{{Bar::EditorMenu, 3, 380}, {Bar::TreePopup, 3, 380}, {Bar::ToolBarRow2, 1, 180}}},
     .rule = [](const Rules& r) { return r.document(); }, .run = logic(&L::DeleteSelected)},
    {.id = ActionNewClassificationNode,
     .texts = {"ActionNewClassificationNode", "Новая группа классификации...", "Ctrl+Ins", 0},
     .keyUse = KeyUse::Shared, .icon = "folder-new",
     .places = {{{Bar::EditorMenu, 3, 200}, {Bar::TreePopup, 3, 200}, {Bar::ToolBarRow1, 1, 200}}},
     .rule = [](const Rules& r) { return r.newClassificationNode(); },
     .run = logic(&L::NewClassificationNode)},
    {.id = ActionNewClassificationLeaf,
     .texts = {"ActionNewClassificationLeaf", "Новый объект классификации...", "Ins", 0},
     .keyUse = KeyUse::Shared, .icon = "document-new",
     .places = {{{Bar::EditorMenu, 3, 190}, {Bar::TreePopup, 3, 190}, {Bar::ToolBarRow1, 1, 260}}},
     .rule = [](const Rules& r) { return r.newClassificationLeaf(); },
     .run = logic(&L::NewClassificationLeaf)},
    {.id = ActionUpdateClassificationNode,
     .texts = {"ActionUpdateClassificationNode", "Изменить группу классификации...", "F4", 0},
     .keyUse = KeyUse::Shared, .icon = "document-edit",
     .places = {{{Bar::EditorMenu, 3, 300}, {Bar::TreePopup, 3, 300}, {Bar::ToolBarRow2, 1, 100}}},
     .rule = [](const Rules& r) { return r.classifier(r.x.legacy.updateNode, "ClassificationNode"); },
     .run = logic(&L::ChangeClassification)},
    {.id = ActionUpdateClassificationLeaf,
     .texts = {"ActionUpdateClassificationLeaf", "Изменить объект классификации...", "F4", 0},
     .keyUse = KeyUse::Shared, .icon = "document-edit",
     .places = {{{Bar::EditorMenu, 3, 290}, {Bar::TreePopup, 3, 290}, {Bar::ToolBarRow2, 1, 90}}},
     .rule = [](const Rules& r) { return r.classifier(r.x.legacy.updateLeaf, "ClassificationLeaf"); },
     .run = logic(&L::ChangeClassification)},
    {.id = ActionDeleteClassificationNode,
     .texts = {"ActionDeleteClassificationNode", "Удалить группу классификации", "Del", 0},
     .keyUse = KeyUse::Shared, .icon = "edit-delete",
     .places = {{{Bar::EditorMenu, 3, 400}, {Bar::TreePopup, 3, 400}, {Bar::ToolBarRow2, 1, 200}}},
     .rule = [](const Rules& r) { return r.deleteClassificationNode(); },
     .run = logic(&L::DeleteClassification)},
    {.id = ActionDeleteClassificationLeaf,
     .texts = {"ActionDeleteClassificationLeaf", "Удалить объект классификации", "Del", 0},
     .keyUse = KeyUse::Shared, .icon = "edit-delete",
     .places = {{{Bar::EditorMenu, 3, 390}, {Bar::TreePopup, 3, 390}, {Bar::ToolBarRow2, 1, 190}}},
     .rule = [](const Rules& r) { return r.classifier(r.x.legacy.deleteLeaf, "ClassificationLeaf"); },
     .run = logic(&L::DeleteClassification)},
    {.id = ActionSearchProtoType,
     .texts = {"ActionSearchProtoType", "Найти сопоставленный объект", "Alt+F", 505},
     .keyUse = KeyUse::Shared, .icon = "find-location",
     .places = {{{Bar::EditorMenu, 1, 20}, {Bar::TreePopup, 1, 20}, {Bar::ToolBarRow2, 1, 250}}},
     .rule = [](const Rules& r) { return r.prototype(); }, .run = logic(&L::SearchPrototype)},
    {.id = ActionShowLegacyMat, .texts = {"ActionShowLegacyMat", "Найти сопоставленный объект", "Alt+F", 506},
     .keyUse = KeyUse::Shared, .icon = "find-location",
     .places = {{{Bar::EditorMenu, 1, 30}, {Bar::TreePopup, 1, 30}, {Bar::ToolBarRow2, 1, 260}}},
     .rule = [](const Rules& r) { return shown(false, false); }, .run = logic(&L::NotOffered)},
    {.id = ActionMakeLegacyStatus, .texts = {"ActionMakeLegacyStatus", "Проверка и синхронизация", "", 0},
     .places = {{{Bar::EditorMenu, 2, 10}, {Bar::TreePopup, 2, 10}}},
     .rule = [](const Rules& r) { return shown(false, r.tree == KindClassify); }, .run = logic(&L::NotOffered)},
    {.id = ActionLegacyPrototypeOnly,
     .texts = {"ActionLegacyPrototypeOnly", "Показать только сопоставленные объекты", "", 0, true},
     .places = {{{Bar::EditorMenu, 2, 20}, {Bar::TreePopup, 2, 20}}},
     .rule = [](const Rules& r) { return shown(false, r.tree == KindClassify); },
     .run = window(&W::ExclusiveMark)},
    {.id = ActionLegacyNotPrototypeOnly,
     .texts = {"ActionLegacyNotPrototypeOnly", "Показать только несопоставленные объекты", "", 0, true},
     .places = {{{Bar::EditorMenu, 2, 30}, {Bar::TreePopup, 2, 30}}},
     .rule = [](const Rules& r) { return shown(false, r.tree == KindClassify); },
     .run = window(&W::ExclusiveMark)},
    {.id = ActionApplyLegacyFilters, .texts = {"ActionApplyLegacyFilters", "Фильтры...", "", 0},
     .places = {{{Bar::EditorMenu, 2, 40}, {Bar::TreePopup, 2, 40}}},
     .rule = [](const Rules& r) { return shown(false, r.tree == KindClassify && r.x.legacy.filters); },
     .run = logic(&L::ApplyLegacyFilters)},
    {.id = ActionCodification, .texts = {"ActionCodification", "Кодификатор...", "", 521},
     .places = {{{Bar::ServiceMenu, 5, 10}}},
     .rule = [](const Rules& r) { return shown(r.E, true); }, .run = logic(&L::ShowWindow)},
    {.id = ActionCodification2,
     .texts = {"ActionCodification2", "Классификатор материалов по коду...", "", 520},
     .icon = "accessories-dictionary",
     .places = {{{Bar::ServiceMenu, 1, 20}, {Bar::ToolBarRow2, 1, 240}}},
     .run = logic(&L::ShowWindow)},
    {.id = ActionSortamentExAll, .texts = {"ActionSortamentExAll", "Экземпляры сортаментов...", "", 522},
     .places = {{{Bar::ServiceMenu, 5, 20}}},
     .run = logic(&L::ShowWindow)},
    {.id = ActionUser, .texts = {"ActionUser", "Сведения о правах доступа...", "", 0},
     .places = {{{Bar::ServiceMenu, 3, 30}}},
     .rule = [](const Rules& r) { return shown(false, false); }, .run = logic(&L::ShowWindow)},
    {.id = ActionUserLocal, .texts = {"ActionUserLocal", "Фильтр по категориям...", "", 0},
     .places = {{{Bar::ServiceMenu, 3, 40}}},
     .run = logic(&L::ShowWindow)},
    {.id = ActionCategory, .texts = {"ActionCategory", "Категории объектов...", "", 0},
     .places = {{{Bar::ServiceMenu, 3, 50}}},
     .rule = [](const Rules& r) { return shown(r.E, true); }, .run = logic(&L::ShowWindow)},
    {.id = ActionExport, .texts = {"ActionExport", "Подготовка отчета...", "", 0},
     .icon = "document-send",
     .places = {{{Bar::ServiceMenu, 4, 20}, {Bar::TreePopup, 4, 30}, {Bar::ToolBarRow2, 1, 280}}},
     .rule = [](const Rules& r) { return shown(false, false); }, .run = logic(&L::ShowWindow)},
    {.id = ActionDocMat, .texts = {"ActionDocMat", "Материалы", "Shift+M", 119, true},
     .places = {{{Bar::DocumentPopup, 1, 10}}},
     .rule = [](const Rules& r) { return mark(r.x.documentKind == 0); }, .run = window(&W::ShowDocuments)},
    {.id = ActionDocSort, .texts = {"ActionDocSort", "Сортамент", "Shift+S", 120, true},
     .places = {{{Bar::DocumentPopup, 1, 20}}},
     .rule = [](const Rules& r) { return mark(r.x.documentKind == 1); }, .run = window(&W::ShowDocuments)},
    {.id = ActionDocTU, .texts = {"ActionDocTU", "Технические условия", "Shift+T", 121, true},
     .places = {{{Bar::DocumentPopup, 1, 30}}},
     .rule = [](const Rules& r) { return mark(r.x.documentKind == 2); }, .run = window(&W::ShowDocuments)},
    {.id = ActionDocProc, .texts = {"ActionDocProc", "Обработки", "Shift+P", 122, true},
     .places = {{{Bar::DocumentPopup, 1, 40}}},
     .rule = [](const Rules& r) { return mark(r.x.documentKind == 3); }, .run = window(&W::ShowDocuments)},
};
// clang-format on
static_assert(std::size(kCommandTable) == CommandCount);
// Runs at compile time. A record out of order would give a command the key use of its neighbour in
// SharesKey, and a record without a step would have nothing to run; either one now stops the
// build.
constexpr bool inCommandOrder() {
  for (int c = 0; c < CommandCount; ++c)
    if (kCommandTable[c].id != c || (!kCommandTable[c].run.logic && !kCommandTable[c].run.window))
      return false;
  return true;
}
static_assert(inCommandOrder(), "one record per command, in their order, each with its run step");

// The entries of menus and tool bar that are not commands.
struct OtherItem {
  // Ends up in the same list of ints as the command numbers and the separators, so the values of
  // MenuItem have to differ from all command numbers.
  MenuItem item;
  Place place;
};
// The places interleave with those of the commands: ViewDropDown with order 30 stands between
// ActionSearch with 20 and ActionCollapse with 40 in the first tool-bar row.
constexpr OtherItem kOtherItems[] = {{HelpContents, {Bar::HelpMenu, 1, 10}},
                                     {AboutItem, {Bar::HelpMenu, 2, 10}},
                                     {ViewDropDown, {Bar::ToolBarRow1, 1, 30}}};

// The main menu's menus in order.
struct MenuRow {
  Bar bar;
  const char* name;
  const char* caption;
};
// The order of these rows is the order of the menus, since MainMenu goes through them without
// sorting. The ampersands mark the access keys in Qt's way.
constexpr MenuRow kMainMenu[] = {{Bar::FileMenu, "miFile", "&Файл"},
                                 {Bar::EditorMenu, "miEditor", "&Редактор"},
                                 {Bar::ViewMenu, "miView", "&Вид"},
                                 {Bar::ServiceMenu, "miService", "&Сервис"},
                                 {Bar::HelpMenu, "miHelp", "&?"}};

// What a menu, pop-up or tool-bar row carries, in order, with a separator
// between blocks.
std::vector<int> itemsOf(Bar bar) {
  struct Entry {
    int block, order, item;
    // Compares the block first and the order second. The item takes no part, and std::sort does
    // not keep equal entries in sequence, so places on one bar have to be distinct.
    bool operator<(const Entry& o) const { return std::pair(block, order) < std::pair(o.block, o.order); }
  };
  std::vector<Entry> entries;
  for (const CommandRecord& record : kCommandTable)
    for (const Place& p : record.places)
      if (p.bar == bar) entries.push_back({p.block, p.order, record.id});
  for (const OtherItem& other : kOtherItems)
    if (other.place.bar == bar) entries.push_back({other.place.block, other.place.order, other.item});
  std::sort(entries.begin(), entries.end());
  std::vector<int> items;
  for (size_t i = 0; i < entries.size(); ++i) {
    // The test for i > 0 prevents a separator at the top and a read before the first entry. Block
    // numbers need not be consecutive, as only a change between neighbours counts.
    if (i > 0 && entries[i].block != entries[i - 1].block) items.push_back(Separator);
    items.push_back(entries[i].item);
  }
  return items;
}

// Puts the lists one after the other without a separator at the seams.
std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

// Built on the first call and kept until the program ends, so the references given out stay valid
// and later calls cost nothing. C++ guarantees that the initialisation of such a local static runs
// once, even with several threads.
const std::array<CommandFacts, CommandCount>& Commands() {
  static const std::array<CommandFacts, CommandCount> table = [] {
    std::array<CommandFacts, CommandCount> t;
    for (const CommandRecord& r : kCommandTable) {
      const CommandTexts& x = r.texts;
      // Stored under the command number, so callers index the array directly with a command, as
      // ComputeCommands does for the keys.
      t[size_t(r.id)] = CommandFacts{QString::fromLatin1(x.name),
                                     s(x.caption),
                                     QString::fromLatin1(x.key),
                                     r.keyUse,
                                     s(r.alsoKey),
                                     x.help,
                                     x.checkable,
                                     QString::fromLatin1(r.icon),
                                     r.run};
    }
    return t;
  }();
  return table;
}

// True for Shared and MenuOnly alike. The number is not checked, so only real commands may be
// passed; a Separator or an entry like HelpContents from the menu lists has to be sorted out
// first.
bool SharesKey(int command) { return kCommandTable[command].keyUse != KeyUse::Own; }

const std::vector<MenuSpec>& MainMenu() {
  static const std::vector<MenuSpec> menus = [] {
    std::vector<MenuSpec> out;
    // Every menu gets its full list here, including commands that are hidden at the moment.
    for (const MenuRow& m : kMainMenu)
      out.push_back({QString::fromLatin1(m.name), s(m.caption), itemsOf(m.bar)});
    return out;
  }();
  return menus;
}

// This list and the two after it are each sorted once on first use. They can be kept because they
// depend on the constant tables alone and not on the state of the window.
const std::vector<int>& TreePopupItems() {
  static const std::vector<int> items = itemsOf(Bar::TreePopup);
  return items;
}

const std::vector<int>& ViewDropDownItems() {
  static const std::vector<int> items = itemsOf(Bar::ViewDropDown);
  return items;
}

const std::vector<int>& DocumentPopupItems() {
  static const std::vector<int> items = itemsOf(Bar::DocumentPopup);
  return items;
}

const std::vector<std::vector<int>>& ToolBarRows() {
  // Two rows, split before the Change commands, so that every command keeps
  // its button in a window as narrow as 1024 pixels whatever is shown.
  static const std::vector<std::vector<int>> rows{itemsOf(Bar::ToolBarRow1), itemsOf(Bar::ToolBarRow2)};
  return rows;
}

// The buttons of both rows in one list, for callers that do not care about the split. Asking
// ToolBarRows() for the parts also makes sure that the rows exist before they are joined.
const std::vector<int>& ToolBarItems() {
  static const std::vector<int> items = join({ToolBarRows()[0], ToolBarRows()[1]});
  return items;
}

// Computes the state of every command afresh from the context and keeps nothing between calls, so
// the caller has to call it again after a change of selection, focus or mode. Some rules evaluate
// OCL on the selected object or ask the library's canAdd, so a pass is more than a comparison of
// flags.
CommandStates ComputeCommands(const CommandContext& x) {
  const Rules rules(x);
  CommandStates st;
  for (const CommandRecord& record : kCommandTable) {
    CommandState& state = st[size_t(record.id)];
    // Commands without a rule, such as ActionExit, keep the state they were created with.
    if (record.rule) state = record.rule(rules);
    // A shared key goes only to a shown command, so it always reaches the
    // one that applies.
    state.key = record.keyUse == KeyUse::Own || state.visible ? Commands()[size_t(record.id)].key : QString();
  }
  return st;
}

}  // namespace mainwindow

/*
 * Holds the state of the search area apart from its widgets: the visible tabs, the current one and
 * what is picked in each. The window feeds it through SetContext, setCurrentTab, showTabsFor and
 * showing and writes the picked nodes directly; the search dialog gets the outcome from readArea
 * as a node plus a path text. The current tab's number doubles as index into the selection and
 * visible arrays. Tab 3 stands apart, since it picks a document class number instead of an object.
 */
#include "main_window/search/SearchContextLogic.h"

#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ocl/Ocl.h"

namespace mainwindow {

namespace {
QString u(const char* t) { return QString::fromUtf8(t); }
}  // namespace

const QStringList& SearchContextTabCaptions() {
  static const QStringList captions = {u("Материалы"), u("Обработки"), u("Формы"), u("Документы"),
                                       u("Внешний классификатор")};
  return captions;
}

const QStringList& DocumentNodeCaptions() {
  static const QStringList captions = {u("Материалы"), u("Сортаменты"), u("Технические условия"),
                                       u("Обработки")};
  return captions;
}

// Roots are the nodes that are part of no other. Tab 3 gets an empty string, as its four nodes are
// fixed captions and not a query.
QString SearchTreeRoots(int tag) {
  switch (tag) {
    case 0:
      return "MaterialGroup.allInstances->select((partOf=nil) and visibleM)->orderby(name)";
    case 1:
      return "ProcessingGroup.allInstances->select((partOf=nil) and visibleP)->orderby(name)";
    case 2:
      return "ShapeGroup.allInstances->select((partOf=nil) and visibleS)->orderby(name)";
    case 4:
      return "Classification.allInstances.classificationNode->select((partOfG=nil))->orderby(name)";
    default:
      return {};
  }
}

// Tag 1 takes the letter P and so gives
// "parts->filterOnType(AbsTreeNode)->select(visibleP)->orderby(name)".
QString SearchTreeChildren(int tag) {
  static const char* const letters[3] = {"M", "P", "S"};
  if (tag >= 0 && tag <= 2)
    return QString("parts->filterOnType(AbsTreeNode)->select(visible%1)->orderby(name)").arg(letters[tag]);
  if (tag == 4) return "partsG->orderby(name)";
  return {};
}

SearchContextLogic::SearchContextLogic() = default;

// A tag outside 0 to 4 is ignored, so current_ stays a valid array index.
void SearchContextLogic::setCurrentTab(int tag) {
  if (tag >= 0 && tag < kSearchTabs) current_ = tag;
}

bool SearchContextLogic::hasSelection() const {
  return current_ == 3 ? documentNode >= 0 : selection[size_t(current_)] != nullptr;
}

// The object's class picks the tab; an object of another class keeps the current tab and is stored
// there, unless that is the documents tab.
void SearchContextLogic::SetContext(bo::BusinessObject* object, int documentClass) {
  object_ = object;
  documentClass_ = documentClass;
  if (dynamic_cast<TMaterialGroup*>(object))
    current_ = 0;
  else if (dynamic_cast<TProcessingGroup*>(object))
    current_ = 1;
  else if (dynamic_cast<TShapeGroup*>(object))
    current_ = 2;
  else if (dynamic_cast<TClassificationNode*>(object))
    current_ = 4;
  if (object && current_ != 3) {
    selection[size_t(current_)] = object;
    return;
  }
  // Without an object, class -1 falls back to the classification or the first tab, while 0 to 3
  // selects that document node.
  if (!object && documentClass < 0) {
    current_ = visible[4] ? 4 : 0;
  } else if (!object && documentClass <= 3) {
    current_ = 3;
    documentNode = documentClass;
  }
}

bool SearchContextLogic::showTabsFor(int resultKind) {
  const bool documents = resultKind == 3, classification = resultKind == 5;
  const bool groups = !documents && !classification;
  visible = {groups, groups, groups, documents, classification};
  // Choosing documents leaves the current tab as it is: documents are then
  // reached from that tree's objects.
  if (documents) return false;
  if (classification) {
    current_ = 4;
    return false;
  }
  // The documents tab has just been hidden, so a group tab takes over: kind 2 gives tab 2, kind 4
  // gives tab 0.
  if (current_ == 3) {
    current_ = resultKind == 1 ? 1 : resultKind == 2 ? 2 : 0;
    return true;
  }
  if (current_ == 4) current_ = 0;
  return false;
}

void SearchContextLogic::closed() {
  if (callback) callback();
}

void SearchContextLogic::collapse() {
  if (current_ == 3)
    documentNode = -1;
  else
    selection[size_t(current_)] = nullptr;
}

// Document node 0 reads as "Документы.Материалы". Without restriction, without a selection or with
// an object that is no tree node, the context stays null and the text ends in "Все".
SearchArea SearchContextLogic::readArea(bool restrictArea) const {
  SearchArea area;
  if (restrictArea && hasSelection()) {
    if (current_ == 3) {
      area.documents = true;
      area.documentClass = documentNode;
      area.text = SearchContextTabCaptions()[3] + "." + DocumentNodeCaptions()[documentNode];
      return area;
    }
    bo::BusinessObject* node = selection[size_t(current_)];
    if (current_ == 4) {
      if (auto* c = dynamic_cast<TClassificationNode*>(node)) {
        area.context = c;
        area.text = c->Get_Path();
        return area;
      }
    } else if (auto* group = dynamic_cast<TAbsTreeNode*>(node)) {
      area.context = group;
      area.text = group->Get_Path();
      return area;
    }
  }
  area.text = SearchContextTabCaptions()[current_] + "." + u("Все");
  return area;
}

// The stored pointers belong to the previous catalogue's objects, so they are dropped without
// being followed.
void SearchContextLogic::catalogueChanged() {
  selection = {};
  documentNode = -1;
}

void SearchContextLogic::showing(bool classifier) {
  classifierAvailable = classifier;
  if (visible[4]) setCurrentTab(4);
}

bool SearchContextLogic::rootEnabled(int tag) const {
  if (tag == 1 || tag == 2) return current_ == tag;
  if (tag == 4) return visible[4] && classifierAvailable;
  return true;
}

// Walks up through Get_partOf and inserts at the front, so the root comes first; null gives an
// empty chain.
std::vector<bo::BusinessObject*> ContextChain(bo::BusinessObject* object) {
  std::vector<bo::BusinessObject*> chain;
  for (auto* node = dynamic_cast<TAbsTreeElement*>(object); node; node = node->Get_partOf())
    chain.insert(chain.begin(), node);
  if (chain.empty() && object) chain.push_back(object);
  return chain;
}

std::vector<ExternalPropDefRow> ExternalPropDefRows(bo::ObjectSystem& system) {
  std::vector<ExternalPropDefRow> rows;
  const bo::ocl::Element defs = bo::ocl::evaluate(
      system, nullptr, u"ExternalPropDefCategory.allInstances.externalPropDef->orderby(name)");
  for (bo::BusinessObject* o : defs.objects) {
    // The static cast relies on the expression yielding nothing but externalPropDef members.
    auto* def = static_cast<TExternalPropDef*>(o);
    const int type = def->Get_PropType();
    const QString typeText = type == 0   ? u("Числовой")
                             : type == 1 ? u("Перечислимый")
                             : type == 3 ? u("Логический")
                                         : u("Текст");
    TExternalPropDefCategory* category = def->Get_category();
    rows.push_back({def, def->Get_Name(), def->Get_MUnitDesignation(), typeText,
                    category ? category->Get_Name() : QString()});
  }
  return rows;
}

}  // namespace mainwindow

#pragma once
// The search-area window "Область поиска" without widgets: its five tabs
// (tags are the searched kinds), which are visible, which is current, the
// node selected in each, and what the search dialog reads from them.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace bo {
class BusinessObject;
class ObjectSystem;
}  // namespace bo
class TExternalPropDef;

namespace mainwindow {

inline constexpr int kSearchTabs = 5;

// Tab captions by tag.
const QStringList& SearchContextTabCaptions();
// The captions of the four document nodes ("Материалы" ... "Обработки").
const QStringList& DocumentNodeCaptions();
// Roots and children of the group tabs (tags 0 to 2) and of the
// classification tab (4).
QString SearchTreeRoots(int tag);
QString SearchTreeChildren(int tag);

// The chain of groups from a root down to the object (the object alone
// when it is no tree element).
std::vector<bo::BusinessObject*> ContextChain(bo::BusinessObject* object);

// A row of the external property picker.
struct ExternalPropDefRow {
  TExternalPropDef* def = nullptr;
  QString name, unit, type, category;
};
// Every external property definition by name, with its type in words.
std::vector<ExternalPropDefRow> ExternalPropDefRows(bo::ObjectSystem& system);

// What the search dialog reads from the window.
struct SearchArea {
  bo::BusinessObject* context = nullptr;
  int documentClass = -1;
  QString text;
  bool documents = false;  // a documents node was read: search for documents
};

class SearchContextLogic {
 public:
  SearchContextLogic();

  // The close callback of the search dialog.
  std::function<void()> callback;

  bool classifierAvailable = false;
  std::array<bool, kSearchTabs> visible{true, true, true, false, false};
  int currentTab() const { return current_; }
  void setCurrentTab(int tag);

  // The node selected in a tab: an object, or for the documents tab the
  // document class (0 to 3) in `documentNode`.
  std::array<bo::BusinessObject*, kSearchTabs> selection{};
  int documentNode = -1;
  bool hasSelection() const;

  // Sets the tab and selection for a context and document class.
  void SetContext(bo::BusinessObject* object, int documentClass);
  // Tab visibility for what is searched for; answers whether the area box
  // must be checked (a group tab replaced the documents tab).
  bool showTabsFor(int resultKind);
  // Runs the callback.
  void closed();
  // Clears the current tab's selection ("Свернуть дерево").
  void collapse();
  // Another catalogue was opened: the selections start anew.
  void catalogueChanged();
  // The window is shown: the classification tab becomes current while it
  // is visible.
  void showing(bool classifier);
  // Whether a tab's tree reads its roots: the processings' and shapes' only
  // while current, the classification's while visible with the classifier.
  bool rootEnabled(int tag) const;

  // The area as the search dialog reads it.
  SearchArea readArea(bool restrictArea) const;

  bo::BusinessObject* lastObject() const { return object_; }
  int lastDocumentClass() const { return documentClass_; }

 private:
  int current_ = 0;
  bo::BusinessObject* object_ = nullptr;
  int documentClass_ = -1;
};

}  // namespace mainwindow

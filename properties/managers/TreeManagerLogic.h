#pragma once
// The rules shared by the property-definition and contexts managers,
// without widgets: a tree of groups and leaves, the actions by operation
// flags and the editing mode, creating, changing, deleting, cutting and
// pasting, choosing an element for a caller, and the one level a run in
// the editing mode is. A kind fills in its classes, trees and editors.
#include <QString>
#include <functional>

#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "platform/objsys/views/BoldTreeModel.h"

class TAbsTreeNode;
namespace bo {
class BusinessObject;
}

namespace properties {

enum ManagerOperation { moAdd = 1, moChange = 2, moInfo = 4, moDelete = 8, moSelect = 16 };
// What the select callback hears.
enum ManagerNotice { mnSelect = 0, mnClosing = 1, mnChanged = 2 };
// code, element, answer (preset 1; 0 to "Выбрать" lets the manager close).
using ManagerCallback = std::function<void(int code, bo::BusinessObject* element, int& answer)>;

// What a double click on a leaf does.
enum class DoubleClickAction { None, Select, Change, Info };

class TreeManagerLogic {
 public:
  TreeManagerLogic(const catalogue::Session& session, int operations, bo::BusinessObject* start,
                   ManagerCallback callback);
  virtual ~TreeManagerLogic();
  TreeManagerLogic(const TreeManagerLogic&) = delete;
  TreeManagerLogic& operator=(const TreeManagerLogic&) = delete;

  // The kind.
  virtual QString groupClass() const = 0;
  // The tree kind whose groups are fetched at once ("PropDef", "Context").
  QString treeKind() const { return groupClass().chopped(5); }
  virtual QString rootsExpression() const = 0;
  virtual boviews::TreeDescription tree() const = 0;

  const catalogue::Session& session() const { return session_; }
  int operations() const { return operations_; }
  bo::BusinessObject* start() const { return start_; }
  // The picker of an automation client: "Выбрать" closes with the choice
  // as the result, which is the start element when none was made.
  void setPicker(bool picker) { picker_ = picker; }
  bool picker() const { return picker_; }
  // Docked in another window: the run is the host's, so no level of its
  // own, and a choice goes to the callback without closing anything.
  void setDocked(bool docked) { docked_ = docked; }
  bool docked() const { return docked_; }

  void setSelected(bo::BusinessObject* element);
  bo::BusinessObject* selected() const { return selected_; }
  virtual bool isLeaf(bo::BusinessObject* element) const = 0;
  virtual bool isGroup(bo::BusinessObject* element) const = 0;
  // The tree leaves out this node (a kind may hide groups without children).
  virtual bool hidesNode(bo::BusinessObject*) const { return false; }
  // The selected group, or the group of the selected leaf, or none.
  TAbsTreeNode* targetGroup() const;

  // The actions: visible and enabled.
  bool selectVisible() const { return (operations_ & moSelect) != 0; }
  bool selectEnabled() const { return selectVisible() && isLeaf(selected_); }
  bool newGroupVisible() const;
  bool newLeafEnabled() const { return newGroupVisible() && selected_; }
  bool changeVisible() const;
  bool changeEnabled() const { return changeVisible() && selected_; }
  bool deleteVisible() const;
  bool deleteEnabled() const;
  bool infoEnabled() const { return selected_ != nullptr; }
  bool valuesEnabled() const { return isLeaf(selected_); }
  bool cutVisible() const;
  bool cutEnabled() const { return cutVisible() && selected_; }
  virtual bool pasteEnabled() const;
  virtual bool copyVisible() const { return false; }
  virtual bool copyEnabled() const { return false; }
  bo::BusinessObject* pendingCut() const { return cut_; }
  // The pending cut may move under the element: a group other than the
  // cut element and, for a cut group, not one of its own sub-groups.
  bool CanMoveCut(bo::BusinessObject* target) const;

  // The run begins: in the editing mode one level for the whole run.
  void open();
  // The commands. Each answers the element to show in the tree, if any.
  bo::BusinessObject* newGroup();
  virtual bo::BusinessObject* newLeaf() = 0;
  void change();
  void info();
  // "Удалить": through the delete confirmation of its kind; the cut is dropped.
  void remove();
  virtual void copy() {}
  void cutSelected();
  // "Вставить": moves the pending cut, or (kinds with clipboard copies)
  // pastes the clipboard; answers how many were copied.
  int paste();
  virtual void showValues() = 0;
  // "Выбрать": true when the manager closes with OK.
  bool select();
  // OK: "Выбрать" when it is live with the select flag, else close with OK.
  bool ok();
  DoubleClickAction doubleClickAction() const;
  // The dialog closes: OK or a cancel the rollback question agrees to.
  bool closeQuery(bool withOk);
  void close(bool withOk);
  bool okFlag() const { return okFlag_; }
  // The chosen element: after "Выбрать" in a picker, else the start one.
  bo::BusinessObject* result() const { return result_; }
  bool ownsLevel() const { return level_.owned(); }

 protected:
  virtual void editLeaf(int mode, bo::BusinessObject* leaf) = 0;
  virtual void deleteLeaf(bo::BusinessObject* leaf) = 0;
  virtual bool leafDeletable(bo::BusinessObject* leaf) const = 0;
  virtual int pasteClipboard(TAbsTreeNode*) { return 0; }
  virtual bool clipboardPastable() const { return false; }

  bool editing() const;
  void clearCut() { cut_ = nullptr; }

 private:
  catalogue::Session session_;
  int operations_;
  bo::BusinessObject* start_;
  ManagerCallback callback_;
  bool picker_ = false;
  bool docked_ = false;
  bo::BusinessObject* selected_ = nullptr;
  bo::BusinessObject* cut_ = nullptr;
  bo::BusinessObject* result_;
  bool okFlag_ = false;
  catalogue::WindowLevel level_;
  bool closed_ = false;
};

// The groups above the element, root first.
std::vector<bo::BusinessObject*> GroupsAbove(bo::BusinessObject* element);

}  // namespace properties

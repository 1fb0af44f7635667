#pragma once
// The delete confirmations of every catalogue object kind, from one table:
// per kind the window, the help context, the result, and the lists of what
// the deletion takes with it or changes. When every list is empty a plain
// question (the kind's own or "Удалить объект") is asked; otherwise the
// window lists the dependents and the object goes only on its OK. No
// widgets: the window is handed in.
#include <QString>
#include <functional>
#include <vector>

#include "window_entries/EditorsEntries.h"

namespace bo {
class BusinessObject;
}
namespace catalogue {
class TSortamentExDesignation;
}

namespace editors {

// What an entry answers.
enum class DeleteResult {
  None,             // nothing
  TrueOnOk,         // true on OK; the caller deletes
  TrueWhenDeleted,  // true when the object was deleted
};

// What "Подробнее..." of a list opens in information mode: the row's
// object in its editor.
enum class DeleteDetails { None, SortamentEx, Material, Sortament, Processing, Document };

struct DeleteColumn {
  QString title;
  QString expression;  // empty: the designation of the row's sortament instance
};

struct DeleteList {
  QString caption;   // header text; on the material's pages the page caption
  QString pageName;  // the material's pages (tsSE, tsSubs), else empty
  QString expression;
  std::vector<DeleteColumn> columns;
  std::vector<double> widths;  // shares of the width; empty: equal
  DeleteDetails details = DeleteDetails::None;
  bool navigatorOnly = false;  // the context, enumeration-item and definition windows
  bool designation() const { return columns.size() == 1 && columns.front().expression.isEmpty(); }
};

struct DeleteKind {
  DeleteEntry entry;  // kDeleteMaterial
  QString window;     // TfrmCDelMaterial
  QString className;  // the model class of the object
  int helpContext = 0;
  DeleteResult result = DeleteResult::None;
  std::vector<DeleteList> lists;
  bool tree = false;  // the group window: a tree of parts instead of a grid
  // The plain question: its text with "%s" for the object's name ("||"
  // breaks the line), the OCL of that name and the box caption; an empty
  // text asks "Удалить объект" with the name.
  QString question;
  QString nameExpression = QStringLiteral("name");
  QString questionCaption;
};

const std::vector<DeleteKind>& DeleteKinds();
const DeleteKind* FindDeleteKind(DeleteEntry entry);
// The kind that deletes an object of this class; a property definition of
// status 3 goes to DeletePropDefDP, of any other status to DeletePropDef.
const DeleteKind* DeleteKindFor(bo::BusinessObject* object);
// The kind an entry deletes the object with (kDeleteObject: the kind of the
// object's class); throws when the entry does not take an object of its
// class.
const DeleteKind& DeleteKindForEntry(DeleteEntry entry, bo::BusinessObject* object);
// The designation of a sortament instance as its list shows it; empty for
// another object or when it cannot be built.
QString DeleteRowDesignation(catalogue::TSortamentExDesignation* designation, bo::BusinessObject* instance);

// The group window's tree: the roots and each group's children, subgroups
// first, each part ordered by name.
inline const QString kGroupSubgroups = QStringLiteral("parts->filterOnType(AbsTreeNode)->orderby(name)");
inline const QString kGroupLeaves = QStringLiteral("parts->filterOnType(AbsTreeLeaf)->orderby(name)");

class DeleteConfirmLogic {
 public:
  DeleteConfirmLogic(const DeleteKind& kind, bo::BusinessObject* object);

  const DeleteKind& Kind() const { return kind_; }
  bo::BusinessObject* Object() const { return object_; }
  // The objects of a list as the deletion finds them.
  const std::vector<bo::BusinessObject*>& Rows(int list) const { return rows_.at(size_t(list)); }
  bool HasDependents() const;
  // The material's pages show only while their list has rows; the other
  // windows show their lists always.
  bool ListVisible(int list) const;
  bool DetailsEnabled(int list) const;
  // The OCL text of a list's rows; the group window's tree lists the
  // subgroups, then the leaves.
  QString ListExpression(int list) const;
  // "Подробнее...": the row's object in its editor, information mode.
  void ShowDetails(int list, bo::BusinessObject* row) const;
  // The object's name for the plain question.
  QString ObjectName() const;
  // Asks the plain question; true on Yes.
  bool AskPlainQuestion() const;
  void Delete();

 private:
  const DeleteKind& kind_;
  bo::BusinessObject* object_;
  std::vector<std::vector<bo::BusinessObject*>> rows_;
};

// Shows the window modally; true on OK.
using DeleteWindowRunner = std::function<bool(DeleteConfirmLogic&)>;

// The confirmation: for the kinds that delete, the plain question when
// nothing depends on the object, else the window; the object is deleted on
// Yes or OK. The kinds that only confirm always show the window. Answers as
// the kind's result says. Changes are left for the caller to save.
bool RunDeleteConfirmation(const DeleteKind& kind, bo::BusinessObject* object,
                           const DeleteWindowRunner& window);

}  // namespace editors

#pragma once
// The confirmations of the codifier's deletions, one tree window for eight
// kinds driven by a table (caption, help, exit button, question), and the
// deletions themselves: what each kind takes along. No widgets.
#include <QString>
#include <vector>

namespace bo {
class BusinessObject;
}
class TCodificationAttribute;
class TCodificationCode;
class TCodificationTable;
class TCodificationTemplate;
class TCodificationTemplateItem;

namespace codifier {

enum class CodificationDeleteKind {
  Group,
  Template,
  TemplateItem,
  Table,
  Attribute,
  AttributeItem,
  TSV,
  Code
};

struct CodificationDeleteWindow {
  CodificationDeleteKind kind;
  QString entry;      // DeleteCodificationGroup
  QString window;     // TfrmCodificationDeleteGroup
  QString className;  // the model class of the object
  QString caption;
  int helpContext = 0;
  QString exitCaption;
  QString question;
};

const std::vector<CodificationDeleteWindow>& CodificationDeleteWindows();
const CodificationDeleteWindow& CodificationDeleteWindowOf(CodificationDeleteKind kind);

// The item deleted, its template's other items renumbered.
void DeleteTemplateItem(TCodificationTemplateItem* item);
// The template items using the table deleted (each template renumbered),
// then the table.
void DeleteCodificationTable(TCodificationTable* table);
// The attribute's tables deleted as above, then its values, then the
// attribute.
void DeleteCodificationAttribute(TCodificationAttribute* attribute);
// The table code deleted, then its object-in-table link when no other code
// is left on it.
void DeleteTableCode(TCodificationCode* code);

class CodificationDeleteLogic {
 public:
  CodificationDeleteLogic(CodificationDeleteKind kind, bo::BusinessObject* object);

  const CodificationDeleteWindow& Window() const { return window_; }
  bo::BusinessObject* Object() const { return object_; }

  // The tree: the root is the object; a node's children and text.
  std::vector<bo::BusinessObject*> Children(bo::BusinessObject* node) const;
  QString NodeText(bo::BusinessObject* node) const;

  // The tree's current node (none after "Свернуть дерево").
  void SetCurrentNode(bo::BusinessObject* node);
  // The coded object of the current node: a sortament instance or a
  // material, for the code window also a shape; none for other nodes.
  bo::BusinessObject* CodedObject() const { return coded_; }
  bool InformEnabled() const { return coded_ != nullptr; }
  // "Подробнее о кодифицируемом объекте...": the object's information.
  void Inform() const;

  enum class Outcome { Kept, Deleted, Failed };
  // "Удалить": the kind's question; on Yes the deletion. Failed: a table
  // code's deletion failed (FailureText), the window closes all the same.
  Outcome Confirm();
  QString FailureText() const { return failure_; }
  // Whether the object was deleted (what the template and item entries answer).
  bool Deleted() const { return deleted_; }

 private:
  void DeleteObject();
  void deleteInOrder();

  const CodificationDeleteWindow& window_;
  bo::BusinessObject* object_;
  bo::BusinessObject* coded_ = nullptr;
  bool deleted_ = false;
  QString failure_;
};

}  // namespace codifier

#pragma once
// The rules of the enumeration panel, without widgets: which actions are
// live, the list's expression with its filter, accepting a typed value
// (duplicates refused, typo-size separators checked), deleting and
// choosing an item, and what the owner is told.
#include <QString>
#include <functional>
#include <memory>

#include "catalogue/PropertyValues.h"

class TOrderedItem;
namespace bo {
class BusinessObject;
}

namespace properties {

// Operations of the panel.
enum EnumsOperation { eoNew = 1, eoChange = 2, eoDelete = 8, eoSelect = 16 };
// What the panel tells its owner.
enum EnumsNotice { enSelect = 0, enActions = 2, enAdded = 4, enDelete = 6 };

// code, item, answer (preset by the panel; see EnumsNotice).
using EnumsNotify = std::function<void(int code, TOrderedItem* item, int& answer)>;
using EnumsCreateItem = std::function<TOrderedItem*()>;

// A text that holds two separators in a row ("..", ".,", ",,", ",.") is
// refused with its message; true when the text passes.
bool CheckTypoSizeSeparators(const QString& text);

// The characters a value of the list takes: its column's width.
int ItemValueLength();

class EnumsLogic {
 public:
  EnumsLogic(int operations, bool sortByValue, EnumsCreateItem create, EnumsNotify notify);

  int operations() const { return operations_; }
  // The list: the `role` of `owner` (its items, a sortament's typo-size
  // values); none for no list.
  void SetItemList(bo::BusinessObject* owner, const QString& role);
  bo::BusinessObject* owner() const { return owner_; }
  const QString& role() const { return role_; }
  bool typoSizes() const { return typoSizes_; }
  // "itemKey" for typo-size values, "itemValue" otherwise.
  QString sortAttribute() const;
  // The OCL text on the owner that lists the items, the filter clause after it.
  QString listExpression(const QString& filter) const;
  // The items of the list as they stand.
  std::vector<TOrderedItem*> items() const;

  void setCurrent(TOrderedItem* item) { current_ = item; }
  TOrderedItem* current() const { return current_; }

  // The actions; the editing ones are visible only in the editing mode.
  bool editingVisible() const;
  bool newEnabled() const;
  bool changeEnabled() const;
  bool deleteEnabled() const;
  bool selectVisible() const { return (operations_ & eoSelect) != 0; }
  bool selectEnabled() const { return selectVisible() && current_; }
  // After every refresh of the actions the owner hears it.
  void actionsRefreshed();

  // The string input opens to add (empty text) or to change the current item.
  void beginInput(bool change) { changing_ = change; }
  bool changing() const { return changing_; }
  // A text typed in the string input: changes the current item or adds a
  // new one. Refused (false, the message shown): a blank text, another item
  // holding the value, or a typo-size value with doubled separators.
  bool AcceptValue(const QString& text);
  // "Удалить" on the current item: the owner (or the question) decides;
  // true when it was deleted.
  bool deleteCurrent();
  // "Выбрать": true when the owner lets the panel close.
  bool select();

 private:
  void refreshKey(TOrderedItem* item) const;

  int operations_;
  bool sortByValue_;
  EnumsCreateItem create_;
  EnumsNotify notify_;
  bo::BusinessObject* owner_ = nullptr;
  QString role_;
  bool typoSizes_ = false;
  TOrderedItem* current_ = nullptr;
  bool changing_ = false;
};

}  // namespace properties

#pragma once
// The rules shared by the windows that list property values of one
// definition or one context, without widgets: the list and its columns,
// the current row and the selection, changing values through the value
// editor, and the level an editable run is.
#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "platform/objsys/views/BoldListModel.h"

class TPropHavingObject;
class TPropValue;
namespace bo {
class BusinessObject;
}

namespace properties {

class ValuesWindowLogic {
 public:
  explicit ValuesWindowLogic(bool editable);
  virtual ~ValuesWindowLogic();
  ValuesWindowLogic(const ValuesWindowLogic&) = delete;
  ValuesWindowLogic& operator=(const ValuesWindowLogic&) = delete;

  // The object the list is read from and the OCL text on it.
  virtual bo::BusinessObject* root() const = 0;
  virtual QString listExpression() const = 0;
  virtual std::vector<boviews::ListColumn> columns() const = 0;
  // Shares of the grid's width less 40 pixels, one per column.
  virtual QList<double> shares() const = 0;
  // The field above the list: its caption and the path text of the root.
  virtual QString fieldCaption() const = 0;
  QString fieldText() const;

  bool editable() const { return editable_; }
  void setCurrent(TPropValue* value) { current_ = value; }
  TPropValue* current() const { return current_; }
  void setSelection(std::vector<TPropValue*> values) { selection_ = std::move(values); }
  const std::vector<TPropValue*>& selection() const { return selection_; }
  // The object a value belongs to.
  static TPropHavingObject* OwnerOf(TPropValue* value);

  // "Изменить...": visible when the current row's owner's values may be
  // edited, enabled in the editing mode as well.
  virtual bool changeVisible() const;
  bool changeEnabled() const;
  // Opens the current value in the value editor; what it returns is copied
  // onto the selected rows' values, read again after the editor (which
  // replaced the value it changed): live ones only, never the result.
  void change(const std::function<std::vector<TPropValue*>()>& selectionNow = {});

  // An editable run is one level: opened here, committed on OK, rolled
  // back otherwise (after the rollback question).
  void open();
  bool closeQuery(bool withOk);
  void close(bool withOk);

 private:
  bool editable_;
  TPropValue* current_ = nullptr;
  std::vector<TPropValue*> selection_;
  bool ownLevel_ = false;
  bool closed_ = false;
};

}  // namespace properties

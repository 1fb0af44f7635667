#pragma once
// The rules of the table codes window: the rows of one codification table
// (sections first without section, then each section's header and its
// codes, sorted by object, value and code), the columns, the section
// filter, the duplicate check of a typed code, what the in-place editor's
// result does, deleting and choosing a code. No widgets.
#include <QString>
#include <QStringList>
#include <vector>

namespace bo {
class BusinessObject;
}
class TCodificationAttribute;
class TCodificationAttributeItem;
class TCodificationCode;
class TCodificationTable;

namespace codifier {

class CodificationObjectAllLogic {
 public:
  struct Row {
    TCodificationCode* code = nullptr;              // none on a header
    TCodificationAttributeItem* section = nullptr;  // the header's or the code's section
    bool header() const { return code == nullptr; }
  };
  enum class Column { Object, Value, Code };

  // Restricted to `object` when given (select mode); `code` preselected,
  // `newCode`: it was made just before the call.
  CodificationObjectAllLogic(TCodificationTable* table, bo::BusinessObject* object = nullptr,
                             TCodificationCode* code = nullptr, bool newCode = false,
                             bool selectMode = false);

  TCodificationTable* Table() const { return table_; }
  QString Caption() const;
  QString TableTitle() const;  // the header's label before the table's name
  int CodeSize() const { return codeSize_; }
  bool SelectMode() const { return selectMode_; }
  int HelpContext() const { return selectMode_ ? 334 : 315; }

  // The columns: object, the value column only when the attribute has a
  // value that is not hidden, code; their titles and width shares.
  std::vector<Column> Columns() const;
  QString ColumnTitle(Column column) const;
  double ColumnShare(Column column) const;

  // All rows, built at opening, and the rows the filter lets through.
  const std::vector<Row>& AllRows() const { return all_; }
  std::vector<Row> Rows() const;
  QString Text(const Row& row, Column column) const;
  bool Bold(const Row& row) const { return row.header(); }
  bool Red(const Row& row) const;  // a code of the wrong length

  // The section filter: its entries ("(Без раздела)" first, standing for
  // the hidden section, then the headers'), on/off and the chosen entry.
  std::vector<TCodificationAttributeItem*> Sections() const { return sections_; }
  QString SectionCaption(TCodificationAttributeItem* section) const;
  void SetFilter(bool on) { filter_ = on; }
  bool Filter() const { return filter_; }
  void SetFilterSection(TCodificationAttributeItem* section) { filterSection_ = section; }

  // The current code (the grid's current row when it is a code).
  void SetCurrent(TCodificationCode* code) { current_ = code; }
  TCodificationCode* Current() const { return current_; }
  bool NewCodePending() const { return newCode_; }
  bool DeleteEnabled() const { return current_ != nullptr; }
  bool SelectEnabled() const { return selectMode_ && DeleteEnabled(); }

  // The in-place editor's check: 1 when another code of the table already
  // has the text (codes made since opening and codes of rows not shown
  // included), else 0.
  int Check(const QString& text) const;
  // The editor's result: Esc (cancelled) on a pending new code deletes it
  // and its emptied object-in-table link; Esc on an existing duplicate code
  // shows "Дубликаты кода недопустимы !"; another key writes the text.
  void Result(const QString& text, bool cancelled);
  // "Удалить код": the deletion confirmation on the current code; the row
  // goes when the code was deleted.
  void DeleteCurrent();

 private:
  void Build();

  TCodificationTable* table_;
  TCodificationAttribute* attribute_;
  bo::BusinessObject* object_;
  TCodificationCode* current_;
  bool newCode_;
  bool selectMode_;
  int codeSize_ = 0;
  std::vector<Row> all_;
  std::vector<TCodificationAttributeItem*> sections_;
  bool filter_ = false;
  TCodificationAttributeItem* filterSection_ = nullptr;
};

}  // namespace codifier

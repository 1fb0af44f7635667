#pragma once
// The code forms of the codifier: one per template item of the shown
// template, docked in the codifier's panel, filling it. While a form lives
// its item (with its template, table and attribute) is in use. Every live
// form is in CodeFormList.
#include <QWidget>
#include <vector>

class QGridLayout;
class QGroupBox;
class QLineEdit;
class QToolButton;
class TCodificationTemplateItem;
namespace bo {
class BusinessObject;
}

namespace codifier {

class TCodificationForm : public QWidget {
  Q_OBJECT
 public:
  // Docked into `panel`, bound to the item and object, listed. A subclass
  // builds its controls and binds them with its SetObject.
  TCodificationForm(QWidget* panel, TCodificationTemplateItem* item, bo::BusinessObject* object);
  // Unlisted; the item is no longer in use.
  ~TCodificationForm() override;

  virtual void SetObject(bo::BusinessObject* object, TCodificationTemplateItem* item);
  // The number of characters the item adds to the code.
  virtual int GetCodeLength() const = 0;

  QWidget* Panel() const { return panel_; }
  TCodificationTemplateItem* Item() const { return item_; }
  bo::BusinessObject* Object() const { return object_; }
  QGroupBox* GroupBox() const { return groupBox_; }

 protected:
  static QLineEdit* ReadOnlyEdit(const char* name);
  // "Код" over the code `beCode` and its button `btnShowAll` ("Таблица
  // кодификации..."), from `row` of the grid on.
  static void AddCodeRow(QGridLayout* grid, int row, QLineEdit*& beCode, QToolButton*& btnShowAll);

 private:
  QWidget* panel_;
  TCodificationTemplateItem* item_ = nullptr;
  bo::BusinessObject* object_ = nullptr;
  QGroupBox* groupBox_;
};

// The live code forms, oldest first.
const std::vector<TCodificationForm*>& CodeFormList();
// The item's form, none without one.
TCodificationForm* CodeFormOf(TCodificationTemplateItem* item);
// Frees every live form, first to last.
void FreeCodificationForms();

}  // namespace codifier

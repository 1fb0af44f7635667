#pragma once
// The code form of a table item: the coded object's code in the item's
// table for a value of the table's additional attribute, sorted into a
// section; "Таблица кодификации..." opens the code table on it.
#include "codifier/CodificationFormLogic.h"
#include "codifier_windows/CodificationForm.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace codifier {

class TfrmCodificationObject : public TCodificationForm {
  Q_OBJECT
 public:
  TfrmCodificationObject(QWidget* panel, TCodificationTemplateItem* item, bo::BusinessObject* object);
  void SetObject(bo::BusinessObject* object, TCodificationTemplateItem* item) override;
  int GetCodeLength() const override { return logic_.GetCodeLength(); }
  // After the set-up window changed the lists.
  void RefreshLists();
  const CodificationObjectLogic& Logic() const { return logic_; }

  QAction* ActionFilter = nullptr;

 private:
  QWidget* buildLeft();
  QWidget* buildRight();
  void showState();
  void fill(QComboBox* box, const CodificationObjectLogic::Values& values,
            TCodificationAttributeItem* current);
  template <class F>
  void guarded(F&& f);

  CodificationObjectLogic logic_;
  bool updating_ = false;
  QLabel* lblTable = nullptr;
  QLabel* lblObject = nullptr;
  QLineEdit* beTable = nullptr;
  QLineEdit* beObject = nullptr;
  QComboBox* bcbGrouping = nullptr;
  QToolButton* btnDelGrouping = nullptr;
  QLineEdit* beAttribute = nullptr;
  QCheckBox* cbDetail = nullptr;
  QCheckBox* cbFilter = nullptr;
  QComboBox* bcbDetail = nullptr;
  QLineEdit* beCode = nullptr;
  QToolButton* btnShowAll = nullptr;
};

}  // namespace codifier

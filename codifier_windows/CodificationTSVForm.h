#pragma once
// The code form of the typo-size item: the instance's sortament and
// typo-size, its sizes, and the typo-size code, followed as it changes
// elsewhere.
#include <memory>

#include "codifier/CodificationFormLogic.h"
#include "codifier_windows/CodificationForm.h"

class QLineEdit;
class QTableView;
class QToolButton;
namespace boviews {
class TBoldListModel;
class TBoldReferenceHandle;
class TBoldSystemHandle;
}  // namespace boviews

namespace codifier {

class TfrmCodificationTSV : public TCodificationForm {
  Q_OBJECT
 public:
  TfrmCodificationTSV(QWidget* panel, TCodificationTemplateItem* item, bo::BusinessObject* object);
  ~TfrmCodificationTSV() override;
  void SetObject(bo::BusinessObject* object, TCodificationTemplateItem* item) override;
  int GetCodeLength() const override { return logic_.GetCodeLength(); }
  const CodificationTSVLogic& Logic() const { return logic_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  QWidget* buildCodeColumn();
  void showState();
  void unitPopup(const QModelIndex& index);
  void showAll();

  CodificationTSVLogic logic_;
  std::unique_ptr<boviews::TBoldSystemHandle> system_;
  boviews::TBoldReferenceHandle* brhSortamentEx = nullptr;
  boviews::TBoldListModel* sizesModel_ = nullptr;
  QLineEdit* beSortament = nullptr;
  QLineEdit* beTSV = nullptr;
  QTableView* bgDSV = nullptr;
  QLineEdit* beCode = nullptr;
  QToolButton* btnShowAll = nullptr;
};

}  // namespace codifier

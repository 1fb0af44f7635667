#pragma once
// The objects panel (frmObjects): the catalogue objects linked to the
// current object as rows "Параметр" / "Значение", with their editors for
// information or change.
#include <QFrame>
#include <memory>

#include "catalogue/Session.h"

class QAction;
class QTableView;

namespace bo {
class BusinessObject;
}
namespace boviews {
class TBoldSystemHandle;
class TBoldReferenceHandle;
class TBoldExpressionHandle;
class TBoldListHandle;
class TBoldListModel;
}  // namespace boviews

namespace mainwindow {

class TfrmObjects : public QFrame {
  Q_OBJECT
 public:
  explicit TfrmObjects(const catalogue::Session& session, QWidget* parent = nullptr);
  ~TfrmObjects() override;
  void SetObject(bo::BusinessObject* object);
  bo::BusinessObject* Object() const;
  void SetEditable(bool on) { editable_ = on; }
  bool Editable() const { return editable_; }
  void SetGridFont(const QFont& font);
  // The objects listed now.
  std::vector<bo::BusinessObject*> Objects() const;
  bo::BusinessObject* CurrentObject() const;
  // What a click on the current row does to the two commands.
  void RowClicked();

  QTableView* dbgObjects;
  QAction* ActionViewObject;
  QAction* ActionUpdateObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<boviews::TBoldSystemHandle> system_;
  boviews::TBoldReferenceHandle* object_;
  boviews::TBoldExpressionHandle* expr_;
  boviews::TBoldListHandle* list_;
  boviews::TBoldListModel* model_;
  bool editable_ = false;
};

// The catalogue window's panel, docked client-aligned into `host`.
TfrmObjects* CreateObjectsPanel(const catalogue::Session& session, QWidget* host);

}  // namespace mainwindow

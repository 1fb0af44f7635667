/*
 * Declares a widget that takes a material and gives back the current one and the substitution of
 * the current row. The table, the command and the two editors are public, the editors being null
 * until the first SetMaterial, while the handles that supply the data stay private.
 */
#pragma once
// The material supplement panel (frmMaterialApp): the current material's
// purpose and its substitutes with their replacement conditions.
#include <QFrame>
#include <memory>

#include "catalogue/Session.h"

class QAction;
class QPlainTextEdit;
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

// Yields substitutions, not materials: the filter looks through the substitutes role at
// visibleFlat, so the table column and Inform have to follow that role once more.
inline const QString kSubstitutesExpression =
    QStringLiteral("substitutesSubstitution->select(substitutes.visibleFlat)");

class TfrmMaterialApp : public QFrame {
  Q_OBJECT
 public:
  explicit TfrmMaterialApp(const catalogue::Session& session, QWidget* parent = nullptr);
  ~TfrmMaterialApp() override;
  // Makes the description editors on the first call.
  void SetMaterial(bo::BusinessObject* material);
  bo::BusinessObject* Material() const;
  bo::BusinessObject* CurrentSubstitution() const;

  QTableView* dbgSubs;
  QPlainTextEdit* frmDescPurpose = nullptr;
  QPlainTextEdit* frmDescConditions = nullptr;
  QAction* ActionInform;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showTexts();

  // Owned here, while the expression handles are given its plain pointer; the handles below have
  // the panel as their parent.
  std::unique_ptr<boviews::TBoldSystemHandle> system_;
  boviews::TBoldReferenceHandle* material_;
  boviews::TBoldExpressionHandle* purpose_;
  boviews::TBoldExpressionHandle* subsExpr_;
  boviews::TBoldListHandle* subs_;
  boviews::TBoldListModel* model_;
  QWidget* pnAppMatTop_;
  QWidget* pnConditions_;
};

TfrmMaterialApp* CreateMaterialAppPanel(const catalogue::Session& session, QWidget* host);

}  // namespace mainwindow

/*
 * Declares the material's editor window and the two functions through which it is opened.
 * MaterialEditorLogic holds the edited values and the rules, while this class holds the controls,
 * the handles and the link whose condition is on show. fillControls and collectControls are the
 * inherited hooks between the controls and the logic, and showCondition and keepCondition are the
 * matching pair for the substitute's condition text.
 */
#pragma once
// TfrmMaterialEditor: the editor pattern with the material's standard,
// code and applicability, and the page "Заменители" (the substitutes with
// their replacement conditions). Rules are MaterialEditorLogic's.
#include "catalogue/Session.h"
#include "editors/base/EditorDialog.h"
#include "editors/material/MaterialEditorLogic.h"
#include "platform/ui/ScopedConnection.h"

class QAction;
class QCheckBox;
class QTableView;
class QToolButton;

namespace boviews {
class TBoldExpressionHandle;
class TBoldListHandle;
class TBoldReferenceHandle;
class TBoldSystemHandle;
}  // namespace boviews

namespace editors {

class MaterialEditorDialog : public EditorDialog {
  Q_OBJECT
 public:
  explicit MaterialEditorDialog(std::unique_ptr<MaterialEditorLogic> logic, QWidget* parent = nullptr);
  ~MaterialEditorDialog() override;
  // The static cast relies on the constructor, which accepts nothing but a MaterialEditorLogic; a
  // base that held another logic would make it undefined.
  MaterialEditorLogic& materialLogic() const { return static_cast<MaterialEditorLogic&>(logic()); }

  // These accessors are const but hand out non-const pointers, so a caller can change the controls
  // even through a const dialog.
  QLineEdit* documentEdit() const { return edDocum_; }
  QToolButton* browseButton() const { return btnDocumSelect_; }
  QPushButton* openButton() const { return btnDocumOpen_; }
  QPushButton* removeButton() const { return btnDocumDelete_; }
  QLineEdit* codeEdit() const { return edCode_; }
  QCheckBox* abilityBox() const { return cbAbility_; }
  QToolButton* codificationButton() const { return btnCodification_; }
  QWidget* substitutesPage() const { return tsSubs_; }
  QTableView* substitutesGrid() const { return bgSubs_; }
  TfrmDesc* conditionEditor() const { return condition_; }
  QAction* addAction() const { return actionNew_; }
  QAction* deleteAction() const { return actionDelete_; }
  QAction* infoAction() const { return actionInfo_; }
  QAction* documentDeleteAction() const { return actionDocumDelete_; }
  // The link of the grid's current row, or none.
  TSubstitution* currentLink() const;

  void refresh() override;

 protected:
  void fillControls() override;
  void collectControls() override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildDocumentRow();
  void buildCodeRow();
  void buildSubstitutesPage();
  void bindHandles();
  void connectCommands();
  void runGuarded(const std::function<void()>& action);
  void showCondition();
  void keepCondition();
  void loadBounds();
  void saveBounds();

  // Members without an initialiser hold no defined value until they are assigned, so setup code
  // must not read one before the step that creates it.
  QLineEdit* edDocum_;
  QToolButton* btnDocumSelect_;
  QPushButton *btnDocumOpen_, *btnDocumDelete_;
  QLineEdit* edCode_;
  QCheckBox* cbAbility_;
  QToolButton* btnCodification_;
  QWidget* tsSubs_;
  QTableView* bgSubs_;
  QWidget* pnBM_;
  TfrmDesc* condition_ = nullptr;
  QAction *actionNew_, *actionDelete_, *actionInfo_, *actionDocumDelete_;
  boviews::TBoldSystemHandle* system_;
  boviews::TBoldReferenceHandle* brhMaterial_;
  boviews::TBoldListHandle* blhSubs_;
  boviews::TBoldExpressionHandle* codeWatch_;
  // A plain pointer that is not cleared when its link is deleted: reset it before anything reads
  // it again after a deletion.
  TSubstitution* shownLink_ = nullptr;
  uikit::ScopedConnection conditionFocusWatch_;
};

}  // namespace editors

class TAbsTreeNode;

namespace editors {

// The entries (see window_entries/EditorsEntries.h).
bool EditMaterial(int mode, TMaterial* material, WId client);
TMaterial* AddMaterial(const catalogue::Session& session, TAbsTreeNode* group, WId client);

}  // namespace editors

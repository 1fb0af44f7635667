#pragma once
// TfrmClassLeafEditor: an object of an outside classification with its
// values in a two-column tree by category (Enter edits a value and never
// closes the window) and the catalogue object bound to it. Rules live in
// ClassLeafEditorLogic.
#include <QDialog>
#include <memory>

#include "editors/classification/ClassLeafEditorLogic.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace editors {

class TfrmClassLeafEditor : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmClassLeafEditor(std::unique_ptr<ClassLeafEditorLogic> logic, QWidget* parent = nullptr);
  ~TfrmClassLeafEditor() override;

  ClassLeafEditorLogic& logic() const { return *logic_; }
  QTreeWidget* tree() const { return dxTreeList_; }
  QAction* actionUpdate() const { return ActionUpdate_; }
  QAction* actionCollapse() const { return ActionCollapse_; }
  QLabel* prototypePicture() const { return picture_; }
  QLineEdit* prototypeEdit() const { return edProto_; }
  QToolButton* browseButton() const { return btnSelect_; }
  QCheckBox* syncBox() const { return cbSync_; }
  QPushButton* unbindButton() const { return btnDelete_; }
  QPushButton* okButton() const { return btnOK_; }
  QPushButton* exitButton() const { return btnExit_; }
  // The property of a tree node, none for a category.
  TExternalProp* propertyOf(QTreeWidgetItem* node) const;

  // Registers the dialog, shows it modally and answers the OK flag.
  bool run();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildTree();
  void buildPrototype();
  void buildButtons();
  void fillProperties();
  void refreshPrototype();
  void updateStates();
  void onUpdate();

  std::unique_ptr<ClassLeafEditorLogic> logic_;
  QTreeWidget* dxTreeList_;
  QAction *ActionUpdate_, *ActionCollapse_;
  QLabel* picture_;
  QLineEdit* edProto_;
  QToolButton* btnSelect_;
  QCheckBox* cbSync_;
  QPushButton* btnDelete_;
  QPushButton *btnOK_, *btnExit_, *btnHelp_;
};

// The entry: true on OK.
bool EditClassificationLeaf(int mode, TClassificationLeaf* leaf);

}  // namespace editors

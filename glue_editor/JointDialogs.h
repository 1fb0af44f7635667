#pragma once
// The joint-property windows: the copy buffer, the value editor and its two
// choosers (the definition and the context). Their entries are in
// window_entries/GlueEditorEntries.h; the rules are JointProperties'.
#include <QDialog>
#include <functional>

#include "glue_logic/JointProperties.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTreeWidget;

namespace glue {

// "Буфер обмена": the buffered rows under the grid's header row.
class TfrmBuffer : public QDialog {
  Q_OBJECT
 public:
  TfrmBuffer(CopyBuffer& buffer, std::function<void(int row)> view, QWidget* parent = nullptr);
  QTableWidget* grid() const { return grid_; }
  bool viewing() const { return viewing_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fill();
  void writeHeaders();
  void removeSelected();
  void viewCurrent();

  CopyBuffer& buffer_;
  std::function<void(int row)> view_;
  QTableWidget* grid_ = nullptr;
  bool viewing_ = false;  // FViewing
};

// "Значение свойства": a new property, a changed value, or a buffered one
// shown read-only.
class TfrmChooseProp : public QDialog {
  Q_OBJECT
 public:
  TfrmChooseProp(ValueEditorLogic& editor, qint64 assembly, QWidget* parent = nullptr);
  // Copies the logic's state to the controls.
  void showState();

 private:
  void build();
  void connectControls();
  void chooseDefinition();
  void chooseContext();
  void save();

  ValueEditorLogic& editor_;
  qint64 assembly_ = 0;
  bool showing_ = false;
  QLineEdit* edPropName_ = nullptr;
  QPushButton* btnChooseProp_ = nullptr;
  QCheckBox* chbContext_ = nullptr;
  QLineEdit* edContext_ = nullptr;
  QPushButton* btnAddContext_ = nullptr;
  QListWidget* lbProperties_ = nullptr;
  QGroupBox* groupBox3_ = nullptr;
  QLabel* label3_ = nullptr;
  QRadioButton* radio_[3] = {};
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QLineEdit* edits_[4] = {};
  QPlainTextEdit* mmProp_ = nullptr;
  QPushButton* btnOK_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
};

// A chooser tree over groups and leaves: "Выбор свойства." (definitions) or
// "Выбор контекста." (contexts). OK takes a leaf.
class TfrmChooseTree : public QDialog {
  Q_OBJECT
 public:
  TfrmChooseTree(const QString& name, const QString& title, const QString& column, const QString& cancelName,
                 std::vector<TreeRow> rows, bool groupsFirst, QWidget* parent = nullptr);
  QTreeWidget* tree() const { return tree_; }
  // The chosen leaf (BOLD_ID, NAME) after OK.
  qint64 chosenId() const { return chosenId_; }
  QString chosenName() const { return chosenName_; }

 private:
  void take();

  QTreeWidget* tree_ = nullptr;
  QPushButton* btnOK_ = nullptr;
  qint64 chosenId_ = 0;
  QString chosenName_;
};

// "Выбор свойства.": definitions under their groups, groups first, each by
// name; yes/no definitions have no editor and are not offered.
class TfrmAddProperty : public TfrmChooseTree {
  Q_OBJECT
 public:
  explicit TfrmAddProperty(const GlueStore& store, QWidget* parent = nullptr);
};

// "Выбор контекста.": contexts under their groups, by name.
class TfrmChooseContext : public TfrmChooseTree {
  Q_OBJECT
 public:
  explicit TfrmChooseContext(const GlueStore& store, QWidget* parent = nullptr);
};

bool ShowChooseProp(ValueEditorLogic& editor, qint64 assembly, QWidget* parent);
void ShowBuffer(CopyBuffer& buffer, std::function<void(int row)> view, QWidget* parent);

}  // namespace glue

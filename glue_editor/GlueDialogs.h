#pragma once
// The glue editor's modal dialogs: the glue chooser, a material's details
// and the source of an assignment. Their entries are in
// window_entries/GlueEditorEntries.h.
#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace glue {

class Form1Logic;
class GlueStore;

// "Выбор клея": the tree of all groups and materials; a material (never a
// group, even an empty one) is assigned to the logic's pair by "&Выбрать", and the
// chooser stays open for the next.
class TfrmAddClue : public QDialog {
  Q_OBJECT
 public:
  TfrmAddClue(Form1Logic& logic, std::function<void()> assigned, QWidget* parent = nullptr);
  QTreeWidget* tree() const { return tree_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void fill();
  void showCurrent();
  void collapseTree();
  void onFocusChanged();
  void choose();
  void showInfo();
  qint64 focusedLeaf() const;

  Form1Logic& logic_;
  std::function<void()> assigned_;
  QTreeWidget* tree_ = nullptr;
  QPushButton* btnOK_ = nullptr;
  QAction* tbInfo_ = nullptr;
  QAction* choose_ = nullptr;
  QAction* info_ = nullptr;
};

// "Информация": a material's name, document, applicability and description.
class TfrmInfo : public QDialog {
  Q_OBJECT
 public:
  TfrmInfo(GlueStore& store, qint64 material, QWidget* parent = nullptr);
};

// "Информация об источнике назначения": the two members of an assignment.
class TfrmShowMat : public QDialog {
  Q_OBJECT
 public:
  TfrmShowMat(const QStringList& members, QWidget* parent = nullptr);
};

// "О программе...": the picture, the program's name, version, build and
// date.
class TfrmAboutProg : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAboutProg(QWidget* parent = nullptr);
};

void ShowAddClue(Form1Logic& logic, std::function<void()> assigned, QWidget* parent);
void ShowGlueInfo(GlueStore& store, qint64 material, QWidget* parent);
void ShowAssignmentSource(const QStringList& members, QWidget* parent);
void ShowAboutProg(QWidget* parent);

}  // namespace glue

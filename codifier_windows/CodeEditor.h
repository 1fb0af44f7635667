#pragma once
// The in-place code editor: a line edit laid over a cell of a grid (not a
// window of its own) for a code of fixed length. Its rules are
// CodeEditorLogic; it frees itself when it closes.
#include <QLineEdit>
#include <QRect>

#include "codifier/CodeEditorLogic.h"

class QTableView;

namespace codifier {

// A cell's rectangle in the coordinates of the grid's parent (the grid's
// own without one), as the grid shows it now, scrolled.
QRect GetGridCellRect(QTableView* grid, int row, int column);

class CodeEditor : public QLineEdit {
  Q_OBJECT
 public:
  CodeEditor(QWidget* parent, int length, const QString& text, CodeEditorLogic::Result result,
             CodeEditorLogic::Check check);
  // Closed otherwise (its parent went away): told as a cancel.
  ~CodeEditor() override;
  const CodeEditorLogic& Logic() const { return logic_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void showColour();
  void finish();

  CodeEditorLogic logic_;
  bool checking_ = false;
};

// Opens the editor over `cell` (from GetGridCellRect) and returns at once;
// `result` is called exactly once, when it closes.
CodeEditor* ShowCodeEditor(QTableView* grid, const QRect& cell, int length, const QString& text,
                           CodeEditorLogic::Result result, CodeEditorLogic::Check check);

}  // namespace codifier

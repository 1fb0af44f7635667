/*
 * Lays a line edit over a grid cell and passes its key, text and focus events to CodeEditorLogic,
 * which decides on colour, acceptance and closing. ShowCodeEditor places and focuses the editor; a
 * closing key or the loss of focus leads to finish, which reports the text, hides the editor and
 * has it deleted. The destructor reports only when finish has not done so.
 */
#include "codifier_windows/CodeEditor.h"

#include <QKeyEvent>
#include <QTableView>

namespace codifier {

QRect GetGridCellRect(QTableView* grid, int row, int column) {
  const QRect cell = grid->visualRect(grid->model()->index(row, column));
  QWidget* parent = grid->parentWidget() ? grid->parentWidget() : grid;
  return QRect(grid->viewport()->mapTo(parent, cell.topLeft()),
               QSize(grid->columnWidth(column), grid->rowHeight(row)));
}

CodeEditor::CodeEditor(QWidget* parent, int length, const QString& text, CodeEditorLogic::Result result,
                       CodeEditorLogic::Check check)
    : QLineEdit(parent), logic_(length, text, std::move(result), std::move(check)) {
  setObjectName(QStringLiteral("edCode"));
  setText(logic_.ShownText());
  connect(this, &QLineEdit::textChanged, this, [this] {
    logic_.TextEdited();
    showColour();
  });
}

CodeEditor::~CodeEditor() {
  if (logic_.IsClosed()) return;
  logic_.Deactivated();
  logic_.Closed(text());
}

void CodeEditor::showColour() {
  QPalette p = palette();
  // The normal colour is taken from the parent, as the editor's own palette may still hold the
  // red.
  p.setColor(QPalette::Text,
             logic_.Red() ? QColor(Qt::red) : parentWidget()->palette().color(QPalette::Text));
  setPalette(p);
}

void CodeEditor::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  // A refused code shows a box, which takes the focus for a moment.
  checking_ = true;
  const bool closes = logic_.Key(key, ctrl, text());
  checking_ = false;
  showColour();
  if (closes) return finish();
  if (!CodeEditorLogic::Confirming(key, ctrl)) QLineEdit::keyPressEvent(event);
}

void CodeEditor::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (checking_ || logic_.IsClosed()) return;
  if (logic_.Deactivated()) finish();
}

void CodeEditor::finish() {
  if (!logic_.CanClose() || logic_.IsClosed()) return;
  // Has to come before hide, which can take the focus away: focusOutEvent then finds the logic
  // closed and does not report again.
  logic_.Closed(text());
  hide();
  // Deletion is deferred because finish runs inside the editor's own event handlers.
  deleteLater();
}

CodeEditor* ShowCodeEditor(QTableView* grid, const QRect& cell, int length, const QString& text,
                           CodeEditorLogic::Result result, CodeEditorLogic::Check check) {
  QWidget* parent = grid->parentWidget() ? grid->parentWidget() : grid;
  auto* editor = new CodeEditor(parent, length, text, std::move(result), std::move(check));
  editor->setGeometry(cell);
  SetCodeEditCancelled(false);
  editor->show();
  editor->raise();
  editor->setFocus(Qt::OtherFocusReason);
  editor->selectAll();
  return editor;
}

}  // namespace codifier

/*
 * Turns a press followed by a long enough move into a drag that carries the object's reference as
 * UTF-8 text. The press point is static and shared between callers, so a caller has to pass on the
 * presses as well as the moves.
 */
#include "main_window/panels/ObjectDrag.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

#include "catalogue/SavedObject.h"
#include "window_entries/MainWindowEntries.h"

namespace mainwindow {

bool DragObjectReference(QWidget* source, QEvent* event, bo::BusinessObject* object) {
  static QPoint pressedAt;
  if (event->type() == QEvent::MouseButtonPress) {
    pressedAt = static_cast<QMouseEvent*>(event)->position().toPoint();
    return false;
  }
  if (event->type() != QEvent::MouseMove || !object) return false;
  auto* move = static_cast<QMouseEvent*>(event);
  // With a start distance of 10, a move of 6 across and 4 down starts the drag, while 5 and 4 does
  // not.
  if (!(move->buttons() & Qt::LeftButton) ||
      (move->position().toPoint() - pressedAt).manhattanLength() < QApplication::startDragDistance())
    return false;
  auto* drag = new QDrag(source);
  auto* mime = new QMimeData;
  mime->setData(kReferenceMimeType, catalogue::GetObjectReference(object).toUtf8());
  drag->setMimeData(mime);
  drag->exec(Qt::CopyAction);
  return true;
}

}  // namespace mainwindow

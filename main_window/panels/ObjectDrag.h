#pragma once
// A docked panel's grid hands its objects to the favourites by dragging.
class QEvent;
class QWidget;

namespace bo {
class BusinessObject;
}

namespace mainwindow {

// Watches a grid's viewport events: a drag with the left button from a row
// publishes the object's reference, which the favourites take on drop.
// True when the event started a drag.
bool DragObjectReference(QWidget* source, QEvent* event, bo::BusinessObject* object);

}  // namespace mainwindow

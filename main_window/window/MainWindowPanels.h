#pragma once
// The panels the catalogue window docks. The typo-sizes, objects and
// material supplement panels fill their hosts; the others are still
// stand-ins: real, named, empty panels. The properties panel keeps what the
// window gives it and offers its filter list and grid.
#include <QColor>
#include <QFont>
#include <QFrame>
#include <functional>

#include "catalogue/Session.h"
#include "main_window/window/MainWindowLogic.h"

class QComboBox;
class QTableWidget;

namespace bo {
class BusinessObject;
}

namespace mainwindow {

class TfrmProperties : public QFrame {
  Q_OBJECT
 public:
  // `operations`: bits 1 add, 2 change, 4 information, 8 delete.
  explicit TfrmProperties(int operations, QWidget* parent = nullptr);
  void SetObject(bo::BusinessObject* object, bo::BusinessObject* owner);
  bo::BusinessObject* Object() const { return object_; }
  bo::BusinessObject* Owner() const { return owner_; }
  void UpdateActions() {}
  // Selects the named filter (the first item when no item has that text).
  void SelectFilter(const QString& name);
  QString SelectedFilter() const;

  QComboBox* cbFilters;
  QTableWidget* bgProperties;

 private:
  int operations_;
  bo::BusinessObject* object_ = nullptr;
  bo::BusinessObject* owner_ = nullptr;
};

class PanelHost;

// The host of a docked panel: "pnSortamentEx", "pnObjects" and
// "pnMaterialApp" get their panels on the window's session, any other name
// stays empty.
QFrame* CreateStandInPanel(const QString& name, QWidget* parent, const catalogue::Session& session,
                           PanelHost* host);

// Watches a grid's viewport events: a drag with the left button from a row
// publishes the object's reference, which the favourites take on drop.
// True when the event started a drag.
bool DragObjectReference(QWidget* source, QEvent* event, bo::BusinessObject* object);

// The docked panels' editing commands follow the window's editing mode.
// The font (and its colour) of a display area of the settings.
using DisplayFont = std::function<QFont(const QString& area, QColor* color)>;
// The settings' fonts on the docked panels and the favourites beside.
void ApplyDockedPanelFonts(QWidget* window, const DisplayFont& font);
void SetDockedPanelsEditable(QWidget* window, bool on);

// Tells the docked panels the window's current object: the typo-sizes panel
// the link of the current material and sortament, the objects panel the
// current object (or link), the material panel the current material.
void UpdateDockedPanels(QWidget* window, int treeKind, const TSelectionTable& selection,
                        bo::BusinessObject* current);

}  // namespace mainwindow

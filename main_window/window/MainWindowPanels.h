#pragma once
// The panels the catalogue window docks. The typo-sizes, objects, material
// supplement and properties panels fill their hosts; the others are still
// stand-ins: real, named, empty panels.
#include <QColor>
#include <QFont>
#include <QFrame>
#include <functional>

#include "catalogue/Session.h"
#include "main_window/window/MainWindowLogic.h"
#include "window_entries/PropertiesEntries.h"

namespace bo {
class BusinessObject;
}

namespace mainwindow {

// The properties panel of the tab "Свойства", docked into `tabSheet`:
// the properties library's; a program without it gets an empty stand-in
// that only keeps the object.
properties::PropertiesPanel* CreatePropertiesTab(const catalogue::Session& session, QWidget* tabSheet);

class PanelHost;

// The host of a docked panel: "pnSortamentEx", "pnObjects" and
// "pnMaterialApp" get their panels on the window's session, any other name
// stays empty.
QFrame* CreateStandInPanel(const QString& name, QWidget* parent, const catalogue::Session& session,
                           PanelHost* host);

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

#pragma once
// What a docked panel asks of the window that docks it; the catalogue
// window implements it, so a panel needs no global to reach its host.
namespace bo {
class BusinessObject;
}

namespace mainwindow {

class PanelHost {
 public:
  virtual ~PanelHost() = default;
  // The panel's current object, for the host's properties and objects panels.
  virtual void ShowPanelObject(bo::BusinessObject* object) = 0;
};

}  // namespace mainwindow

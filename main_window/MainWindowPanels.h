#pragma once
// The panels the catalogue window docks. Until their own windows exist they
// are stand-ins: real, named, empty panels; the properties panel keeps what
// the window gives it and offers its filter list and grid.
#include <QFrame>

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

// An empty panel that a later window fills.
QFrame* CreateStandInPanel(const QString& name, QWidget* parent);

}  // namespace mainwindow

#pragma once
// The two plain unit trees: "Выбор единицы измерения" of natures and their
// units (TfrmMUnitSelect, a secondary window kept for the whole run), and the
// tree of natures and measured entities that binds one entity, docked into
// the editor that holds it (TfrmTVEntity, made by CreateEntityPanel).
#include <QDialog>
#include <QString>
#include <functional>

class QAction;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
namespace catalogue {
class WindowContext;
}
namespace orvando {
class IOrvando;
}

namespace editors {

class TfrmMUnitSelect : public QDialog {
  Q_OBJECT
 public:
  // `server` null: the context's units client's.
  explicit TfrmMUnitSelect(const catalogue::WindowContext& context, const orvando::IOrvando* server = nullptr,
                           QWidget* parent = nullptr);
  QTreeWidget* TreeView() const { return tree_; }
  QPushButton* SelectButton() const { return select_; }
  // Set by a caller before showing; the node of that unit is selected.
  QString PreselectedUnitID;
  // Set by "Выбрать"; the unit is the selected node's.
  bool Selected = false;
  QString SelectedUnitID() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void fill();
  void updateActions();
  void choose();

  const catalogue::WindowContext& context_;
  const orvando::IOrvando* server_;
  QTreeWidget* tree_;
  QPushButton* select_;
};

// The one TfrmMUnitSelect of the run, made at start with the other secondary
// windows; null before.
TfrmMUnitSelect* MUnitSelectForm();
void CreateMUnitSelectForm(const catalogue::WindowContext& context);

class TfrmTVEntity;
// Receives the panel after each binding.
using EntityBindCallback = std::function<void(TfrmTVEntity* panel)>;

class TfrmTVEntity : public QWidget {
  Q_OBJECT
 public:
  TfrmTVEntity(const catalogue::WindowContext& context, int mode, const QString& boundID,
               EntityBindCallback bind, const orvando::IOrvando* server, QWidget* parent = nullptr);
  QString GetEntityID() const { return boundID_; }
  QTreeView* tvEntity() const { return view_; }
  QAction* ActionBinding() const { return binding_; }
  QStandardItemModel* Model() const { return model_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void fill();
  QString selectedID() const;
  void updateBinding();
  void bind();

  const catalogue::WindowContext& context_;
  int mode_;
  QString boundID_;
  EntityBindCallback bind_;
  const orvando::IOrvando* server_;
  QTreeView* view_;
  QStandardItemModel* model_;
  QAction* binding_;
  QStandardItem* boundItem_ = nullptr;
  bool filled_ = false;
};

// Docks a new entity tree into `host` (filling it) and shows it; "Связать"
// is off in the information mode (2). `server` null: the context's units
// client's.
TfrmTVEntity* CreateEntityPanel(const catalogue::WindowContext& context, int mode, const QString& boundID,
                                QWidget* host, EntityBindCallback bind,
                                const orvando::IOrvando* server = nullptr);

}  // namespace editors

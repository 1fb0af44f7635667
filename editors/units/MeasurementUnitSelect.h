#pragma once
// "Выбор единицы измерения": the modal picker over the tree of natures,
// measured entities and units that an automation client opens to let its
// user choose a unit.
#include <QDialog>
#include <QString>

#include "catalogue/Session.h"

class QAction;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAbsTreeElement;
namespace orvando {
class IOrvando;
}

namespace editors {

// Modal; the chosen unit's ID, or `unitID` when closed without a choice.
// Throws when there is no units server to ask.
QString SelectMeasurementUnit(const catalogue::Session& session, const QString& unitID, quintptr client);

class TfrmMeasurementUnitSelect : public QDialog {
  Q_OBJECT
 public:
  // Mirrors the server into the session's objects and shows the tree, the
  // given unit selected.
  TfrmMeasurementUnitSelect(bo::ObjectSystem& system, const orvando::IOrvando& server, const QString& unitID,
                            QWidget* parent = nullptr);
  QTreeWidget* Tree() const { return tree_; }
  QPushButton* SelectButton() const { return select_; }
  // The answer: the chosen unit, the given one without a choice.
  QString Result() const { return result_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void fill(QTreeWidgetItem* item, TAbsTreeElement* parent);
  TAbsTreeElement* selected() const;
  void updateActions();
  void choose();
  void collapseTree();

  bo::ObjectSystem& system_;
  QString given_, result_;
  QTreeWidget* tree_;
  QPushButton* select_;
  bool located_ = false;
};

}  // namespace editors

#include "main_window/window/MainWindowPanels.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

#include "catalogue/SavedObject.h"
#include "main_window/panels/MaterialAppPanel.h"
#include "main_window/panels/ObjectsPanel.h"
#include "main_window/panels/TypoSizesPanel.h"
#include "model/MaterialClasses_classes.h"
#include "window_entries/MainWindowEntries.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mainwindow {

TfrmProperties::TfrmProperties(int operations, QWidget* parent) : QFrame(parent), operations_(operations) {
  setObjectName(QStringLiteral("frmProperties"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(2, 2, 2, 2);
  cbFilters = new QComboBox(this);
  cbFilters->setObjectName(QStringLiteral("cbFilters"));
  cbFilters->addItem(QStringLiteral("Все свойства"));
  bgProperties = new QTableWidget(0, 2, this);
  bgProperties->setObjectName(QStringLiteral("bgProperties"));
  bgProperties->setHorizontalHeaderLabels({QStringLiteral("Свойство"), QStringLiteral("Значение")});
  bgProperties->horizontalHeader()->setStretchLastSection(true);
  bgProperties->verticalHeader()->hide();
  bgProperties->setEditTriggers(QAbstractItemView::NoEditTriggers);
  box->addWidget(cbFilters);
  box->addWidget(bgProperties, 1);
}

void TfrmProperties::SetObject(bo::BusinessObject* object, bo::BusinessObject* owner) {
  object_ = object;
  owner_ = owner;
}

void TfrmProperties::SelectFilter(const QString& name) {
  const int i = cbFilters->findText(name);
  cbFilters->setCurrentIndex(i < 0 ? 0 : i);
}

QString TfrmProperties::SelectedFilter() const { return cbFilters->currentText(); }

QFrame* CreateStandInPanel(const QString& name, QWidget* parent, const catalogue::Session& session,
                           PanelHost* host) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::StyledPanel);
  if (name == QLatin1String("pnSortamentEx")) {
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(CreateTypoSizesPanel(session, host, panel));
  } else if (name == QLatin1String("pnObjects")) {
    CreateObjectsPanel(session, panel);
  } else if (name == QLatin1String("pnMaterialApp")) {
    CreateMaterialAppPanel(session, panel);
  }
  return panel;
}

bool DragObjectReference(QWidget* source, QEvent* event, bo::BusinessObject* object) {
  static QPoint pressedAt;
  if (event->type() == QEvent::MouseButtonPress) {
    pressedAt = static_cast<QMouseEvent*>(event)->position().toPoint();
    return false;
  }
  if (event->type() != QEvent::MouseMove || !object) return false;
  auto* move = static_cast<QMouseEvent*>(event);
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

void SetDockedPanelsEditable(QWidget* window, bool on) {
  if (auto* typoSizes = window->findChild<TfrmTypoSizes*>()) typoSizes->SetEditable(on);
}

void UpdateDockedPanels(QWidget* window, int treeKind, const TSelectionTable& selection,
                        bo::BusinessObject* current) {
  const DockedObjects docked = DockedPanelObjects(treeKind, selection, current);
  if (auto* typoSizes = window->findChild<TfrmTypoSizes*>()) {
    typoSizes->SetSelectionTable(&selection);
    typoSizes->SetTreeView(treeKind);
    typoSizes->SetSortamentMaterial(docked.link);
  }
  if (auto* objects = window->findChild<TfrmObjects*>()) objects->SetObject(docked.objects);
  if (auto* material = window->findChild<TfrmMaterialApp*>()) material->SetMaterial(docked.material);
}

}  // namespace mainwindow

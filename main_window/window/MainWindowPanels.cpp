/*
 * Builds the hosts of the catalogue window's docked panels and later pushes fonts, editing mode
 * and the current object into them. No pointers to the panels are kept here: each update searches
 * the window's children by type or by object name, so a panel that was not built is simply
 * skipped. That makes the object names set at creation part of the contract with the update
 * functions. The widgets made here are given Qt parents, which own and delete them.
 */
#include "main_window/window/MainWindowPanels.h"

#include <QPalette>
#include <QTableView>

#include "core/widgets/GridHelpers.h"
#include "main_window/favourites/FavouritesWindow.h"
#include "main_window/panels/MaterialAppPanel.h"
#include "main_window/panels/ObjectsPanel.h"
#include "main_window/panels/TypoSizesPanel.h"
#include "model/MaterialClasses_classes.h"

#include <QVBoxLayout>

namespace mainwindow {

namespace {
// Without the properties library: an empty grid that keeps the object.
class PropertiesStandIn : public QFrame, public properties::PropertiesPanel {
 public:
  // Both names must stay as they are: the font and editing functions below look the frame and its
  // grid up by these names.
  explicit PropertiesStandIn(QWidget* parent) : QFrame(parent), grid_(new QTableView(this)) {
    setObjectName(QStringLiteral("frmProperties"));
    grid_->setObjectName(QStringLiteral("bgProperties"));
    (new QVBoxLayout(this))->addWidget(grid_);
  }
  QWidget* Widget() override { return this; }
  // The pointer is only stored; the object is neither owned nor watched here.
  void SetObject(bo::BusinessObject* object) override { object_ = object; }
  bo::BusinessObject* Object() const override { return object_; }
  void UpdateActions() override {}
  void SelectFilter(const QString& name) override { filter_ = name; }
  QString SelectedFilter() const override { return filter_; }
  QTableView* Grid() override { return grid_; }

 private:
  QTableView* grid_;
  bo::BusinessObject* object_ = nullptr;
  QString filter_;
};
}  // namespace

properties::PropertiesPanel* CreatePropertiesTab(const catalogue::Session& session, QWidget* tabSheet) {
  auto& opener = uikit::windowOpener();
  if (opener.has(properties::kCreatePropertiesPanel))
    return opener.call(properties::kCreatePropertiesPanel, session, 11, tabSheet);
  auto* standIn = new PropertiesStandIn(tabSheet);
  auto* box = new QVBoxLayout(tabSheet);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(standIn);
  return standIn;
}

QFrame* CreateStandInPanel(const QString& name, QWidget* parent, const catalogue::Session& session,
                           PanelHost* host) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::StyledPanel);
  // Names are compared exactly. Only the typo-sizes panel is put into a layout here; the other two
  // just receive the frame, and an unknown name leaves it empty.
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

void ApplyDockedPanelFonts(QWidget* window, const DisplayFont& font) {
  // A font and its colour on a control.
  const auto apply = [&font](QWidget* control, const QString& area) {
    // A lookup that found nothing arrives as null, for example a properties frame without a grid
    // of the expected name.
    if (!control) return;
    QColor color;
    // The call also fills the colour, so it has to come before the palette is changed.
    const QFont f = font(area, &color);
    if (auto* grid = qobject_cast<QTableView*>(control))
      core::ApplyGridFont(grid, f);
    else
      control->setFont(f);
    // Changing a copy of the control's palette keeps its other colour roles.
    QPalette p = control->palette();
    p.setColor(QPalette::Text, color);
    control->setPalette(p);
  };
  // These three areas pass null for the colour, so a DisplayFont must accept a null pointer.
  if (auto* typoSizes = window->findChild<TfrmTypoSizes*>()) {
    typoSizes->SetInstanceFont(font(QStringLiteral("Экземпляры сортаментов"), nullptr));
    typoSizes->SetTypoSizeFont(font(QStringLiteral("Типоразмеры"), nullptr));
    typoSizes->SetSizeFont(font(QStringLiteral("Определяемые размеры"), nullptr));
  }
  if (auto* objects = window->findChild<TfrmObjects*>())
    apply(objects->dbgObjects, QStringLiteral("Панель параметров объекта"));
  if (auto* properties = window->findChild<QFrame*>(QStringLiteral("frmProperties")))
    apply(properties->findChild<QTableView*>(QStringLiteral("bgProperties")),
          QStringLiteral("Панель свойств"));
  if (auto* favourites = window->findChild<FavouritesWindow*>())
    apply(favourites->tree(), QStringLiteral("Избранное"));
}

void SetDockedPanelsEditable(QWidget* window, bool on) {
  if (auto* typoSizes = window->findChild<TfrmTypoSizes*>()) typoSizes->SetEditable(on);
  // The frame is found as a QFrame and then cast across to the panel interface. The result is null
  // if there is no frame or it lacks that interface. The panel is not handed the flag, only told
  // to refresh its actions.
  if (auto* properties = dynamic_cast<properties::PropertiesPanel*>(
          window->findChild<QFrame*>(QStringLiteral("frmProperties"))))
    properties->UpdateActions();
}

void UpdateDockedPanels(QWidget* window, int treeKind, const TSelectionTable& selection,
                        bo::BusinessObject* current) {
  // One call works out all three objects, so the panels are fed from the same selection and tree
  // kind.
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

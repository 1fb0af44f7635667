// Screenshots of the codifier's code forms, each docked in a panel as the
// codifier docks it, over the sample with a small codification, its
// windows, and the in-place code editor over a grid cell, into the folder given
// (scripts/screenshots codifier_windows).
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/testing/ScreenCatalogue.h"
#include "codifier/CodificationFormLogic.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "codifier_windows/CodeEditor.h"
#include "codifier_windows/Codification2Window.h"
#include "codifier_windows/CodificationDeleteDialog.h"
#include "codifier_windows/CodificationForm.h"
#include "codifier_windows/CodificationGroupDialog.h"
#include "codifier_windows/CodificationObjectAllWindow.h"
#include "codifier_windows/CodificationObjectForm.h"
#include "codifier_windows/CodificationObjectInfoWindow.h"
#include "codifier_windows/CodificationSelectGroupWindow.h"
#include "codifier_windows/CodificationSetupWindow.h"
#include "codifier_windows/CodificationTSVForm.h"
#include "codifier_windows/CodificationTSVallWindow.h"
#include "codifier_windows/CodificationWindow.h"
#include "platform/testkit/ScreenShots.h"
#include "platform/ui/MessageBox.h"

namespace {

// The codifier's bottom panel, which its code forms fill.
std::unique_ptr<QWidget> dockPanel() {
  auto panel = std::make_unique<QWidget>();
  panel->setObjectName(QStringLiteral("pnlTemplateItem"));
  panel->setWindowTitle(QStringLiteral("Кодификатор"));
  return panel;
}

// The table codes with sections, a code of the wrong length in red; the
// typo-size codes; three deletion windows with their trees open.
void shootCodeWindows(testkit::ScreenShots& shots, codtest::CodifierCatalogue& cc) {
  auto* sectionB = cc.value(cc.sections, QStringLiteral("Раздел Б"));
  auto* cold = cc.value(cc.supply, QStringLiteral("Холоднотянутый"));
  auto* calibrated = cc.value(cc.supply, QStringLiteral("Калиброванный"));
  auto* other = cc.instance->Get_sortamentMaterial()->Get_material();
  cc.tableCode(cc.grades, cc.material, cold, QStringLiteral("115"), sectionB);
  cc.tableCode(cc.grades, other, calibrated, QStringLiteral("21"));
  auto* plainCode = cc.tableCode(cc.grades, other, cold, QStringLiteral("201"));
  cc.assign(cc.instance, cc.g01, {{cc.sizeItem, cc.instance->Get_typoSizeValue()->Get_codificationTSV()}});
  {
    codifier::TfrmCodificationObjectAll window(cc.grades, nullptr, plainCode, false);
    shots.shoot(window, QStringLiteral("TableCodes"), QSize(640, 360));
  }
  {
    codifier::TfrmCodificationTSVall window(cc.session(), false);
    window.Preselect(cc.instance->Get_sortamentMaterial()->Get_sortament(), cc.instance->Get_typoSizeValue(),
                     false);
    shots.shoot(window, QStringLiteral("TypoSizeCodes"), QSize(660, 420));
  }
  {
    cc.assign(other, cc.g001, {});
    codifier::TfrmCodification2 window(cc.session(), false);
    auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("TreeView"));
    tree->expandAll();
    const auto found =
        tree->findItems(QStringLiteral("001 - Группа 001"), Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty()) tree->setCurrentItem(found.front());
    if (auto* grid = window.findChild<QTableWidget*>(QStringLiteral("bgObjects"));
        grid && grid->rowCount() > 0)
      grid->setCurrentCell(0, 0);
    shots.shoot(window, QStringLiteral("Codification2"), QSize(620, 520));
  }
  const struct {
    codifier::CodificationDeleteKind kind;
    bo::BusinessObject* object;
    const char* name;
  } deletions[] = {{codifier::CodificationDeleteKind::Group, cc.g01, "DeleteGroup"},
                   {codifier::CodificationDeleteKind::Attribute, cc.supply, "DeleteAttribute"},
                   {codifier::CodificationDeleteKind::Code, plainCode, "DeleteCode"}};
  for (const auto& d : deletions) {
    codifier::TfrmCodificationDelete window(d.kind, d.object);
    window.TreeView()->expandAll();
    shots.shoot(window, QString::fromUtf8(d.name), QSize(460, 360));
  }
}

// The codifier coding an instance and without an object, the group
// editor, and each page of the set-up while the instance's template is in
// use (the locked panel on the templates page).
void shootCodifier(testkit::ScreenShots& shots, codtest::CodifierCatalogue& cc) {
  // The instance in 002 alone, as the codifier's assignment leaves it.
  auto links = cc.instance->Get_CodificationObject();
  while (links.Count() > 0) links.GetItem(0)->Delete();
  auto* shape = cc.instance->Get_sortamentMaterial()->Get_sortament()->Get_shape();
  cc.assign(
      cc.instance, cc.g002,
      {{cc.profileItem, cc.tableCode(cc.profiles, shape, cc.plain->GetHiddenItem(), QStringLiteral("07"))},
       {cc.sizeItem, cc.instance->Get_typoSizeValue()->Get_codificationTSV()}});
  {
    codifier::TfrmCodification window(cc.session(), cc.instance);
    shots.shoot(window, QStringLiteral("CodifierInstance"), QSize(900, 680));
    window.reject();
  }
  {
    codifier::TfrmCodification window(cc.session(), nullptr);
    window.resize(900, 560);
    window.show();  // opened first: the opening selects nothing without an object
    testkit::settle();
    window.SelectGroupNode(cc.g001);
    if (auto* a = window.findChild<QAction*>(QStringLiteral("ActionShowObjects"))) a->setChecked(true);
    shots.shoot(window, QStringLiteral("Codifier"));
  }
  {
    codifier::TfrmCodificationGroup editor(cc.session(), 1, cc.g001, cc.g01);
    shots.shoot(editor, QStringLiteral("CodificationGroup"), QSize(420, 320));
    editor.Logic().Close();
  }
  codifier::SetItemInUse(cc.profileItem, true);
  codifier::SetItemInUse(cc.sizeItem, true);
  {
    codifier::TfrmCodificationSetup setup(cc.session());
    setup.Prepare();
    auto* pages = setup.findChild<QTabWidget*>(QStringLiteral("PageControl"));
    const char* names[] = {"SetupAttributes", "SetupTables", "SetupTemplates", "SetupTypoSizes"};
    for (int i = 0; pages && i < 4; ++i) {
      pages->setCurrentIndex(i);
      if (i == 2)  // the template the instance is coded with: locked
        if (auto* grid = pages->widget(2)->findChild<QTableWidget*>(QStringLiteral("bgTemplates")))
          for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == cc.profileTemplate->Get_Name()) grid->setCurrentCell(r, 0);
      shots.shoot(setup, QString::fromUtf8(names[i]), QSize(820, 520));
    }
    setup.Logic().Close();
  }
  codifier::SetItemInUse(cc.profileItem, false);
  codifier::SetItemInUse(cc.sizeItem, false);
}

// The information of an instance coded in 002 under the template of 01
// (its profile code and typo-size code), the group picker opened on 002,
// and the code classifier with "Выбрать" on that instance.
void shootInfoAndPicker(testkit::ScreenShots& shots, codtest::CodifierCatalogue& cc) {
  auto* shape = cc.instance->Get_sortamentMaterial()->Get_sortament()->Get_shape();
  auto* profileCode = cc.tableCode(cc.profiles, shape, cc.plain->GetHiddenItem(), QStringLiteral("07"));
  cc.assign(cc.instance, cc.g002,
            {{cc.profileItem, profileCode},
             {cc.sizeItem, cc.instance->Get_typoSizeValue()->Get_codificationTSV()}});
  cc.instance->Set_Code(QStringLiteral("010020735"));
  {
    codifier::TfrmCodificationObjectInfo window(cc.instance);
    shots.shoot(window, QStringLiteral("CodificationObjectInfo"), QSize(560, 440));
  }
  {
    codifier::TfrmCodificationSelectGroup window(cc.session(), cc.g002);
    shots.shoot(window, QStringLiteral("CodificationSelectGroup"), QSize(420, 400));
  }
  {
    // The classifier while an automation client waits: "Выбрать" shows.
    codifier::TfrmCodification2 window(cc.session(), true);
    auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("TreeView"));
    tree->expandAll();
    tree->setCurrentItem(
        tree->findItems(QStringLiteral("002 - Группа 002"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
    window.findChild<QTableWidget*>(QStringLiteral("bgObjects"))->setCurrentCell(0, 0);
    shots.shoot(window, QStringLiteral("Codification2Select"), QSize(620, 520));
  }
}

void shootForms(testkit::ScreenShots& shots) {
  // The units server and a new user's units, so the sizes show theirs.
  screens::ScreenCatalogue screen({.translator = true, .units = true, .firstRun = true});
  if (!screen.opened()) return shots.fail(QStringLiteral("the sample did not open"));
  codtest::CodifierCatalogue cc(screen.session());
  auto* hot = cc.value(cc.supply, QStringLiteral("Горячекатаный"));
  auto* sectionA = cc.value(cc.sections, QStringLiteral("Раздел А"));
  auto* code = cc.tableCode(cc.grades, cc.material, hot, QStringLiteral("114"), sectionA);
  cc.assign(cc.material, cc.g001, {{cc.gradeItem, code}});
  {
    auto panel = dockPanel();
    new codifier::TfrmCodificationObject(panel.get(), cc.gradeItem, cc.material);
    shots.shoot(*panel, QStringLiteral("CodificationObject"), QSize(760, 250));
  }
  auto* shape = cc.instance->Get_sortamentMaterial()->Get_sortament()->Get_shape();
  cc.tableCode(cc.profiles, shape, cc.plain->GetHiddenItem(), QStringLiteral("07"));
  {
    auto panel = dockPanel();
    new codifier::TfrmCodificationObject(panel.get(), cc.profileItem, cc.instance);
    shots.shoot(*panel, QStringLiteral("CodificationObjectProfile"), QSize(760, 250));
  }
  cc.typoSizeCode(cc.instance, QStringLiteral("35"));
  {
    auto panel = dockPanel();
    new codifier::TfrmCodificationTSV(panel.get(), cc.sizeItem, cc.instance);
    shots.shoot(*panel, QStringLiteral("CodificationTSV"), QSize(760, 250));
  }
  shootInfoAndPicker(shots, cc);
  shootCodeWindows(shots, cc);
  shootCodifier(shots, cc);
}

// The editor over the second code of a small code table, a code too short
// typed and refused in red.
void shootCodeEditor(testkit::ScreenShots& shots) {
  QWidget host;
  host.setWindowTitle(QStringLiteral("Коды"));
  auto* box = new QVBoxLayout(&host);
  QStandardItemModel model(4, 2);
  model.setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("Значение")});
  const char* rows[][2] = {{"001", "Горячекатаный"}, {"002", "Калиброванный"}, {"003", "Холоднотянутый"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) model.setItem(r, c, new QStandardItem(QString::fromUtf8(rows[r][c])));
  auto* grid = new QTableView;
  grid->setModel(&model);
  grid->horizontalHeader()->setStretchLastSection(true);
  box->addWidget(grid);
  host.resize(360, 180);
  host.show();
  testkit::settle();
  auto* editor = codifier::ShowCodeEditor(
      grid, codifier::GetGridCellRect(grid, 1, 0), 3, QStringLiteral("002"), [](const QString&, int) {},
      [](const QString&) { return 0; });
  editor->setText(QStringLiteral("02"));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(editor, &enter);
  shots.shoot(host, QStringLiteral("CodeEditor"));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  testkit::ScreenShots shots(argc, argv);
  shootForms(shots);
  uikit::AnsweringUiService boxes;  // no box waits for a person
  shootCodeEditor(shots);
  return shots.failures();
}

// Writes the catalogue window, filled from the catalogue of the current
// settings, to PNG files at a fixed size: each outlook header, then a group
// of the materials tree expanded, then its menus open in read and editing
// mode (the whole screen, since a menu is a window of its own) and the
// about box. Run by scripts/screenshots-main.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstdio>

#include "catalogue/BoldDataModule.h"
#include "catalogue/SavedObject.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "main_window/window/CommandEntries.h"
#include "main_window/window/MainWindow.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/ui/OutlookBar.h"
#include "platform/ui/WindowOpener.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  QDir().mkpath(out);
  catalogue::TBoldDataModule dm;
  if (!catalogue::SystemOpened()) {
    std::fprintf(stderr, "the catalogue did not open\n");
    return 1;
  }
  // A box would wait for an answer nobody gives: the settings file is made
  // here and start-up notices are dropped.
  core::GetConfigRegistry();
  core::ClearDeferredMessages();
  int failures = 0;
  {
    mainwindow::TfrmMain w;
    w.show();
    w.setGeometry(0, 0, 1100, 720);
    QTest::qWaitForWindowExposed(&w);
    auto shoot = [&](const QString& name) {
      for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(50);
      }
      if (!w.grab().save(out + QLatin1Char('/') + name + QStringLiteral(".png"))) ++failures;
    };
    const char* names[] = {"01-materials", "02-processings", "03-shapes", "04-documents", "05-classifier"};
    for (int h = 0; h < mainwindow::HeaderCount; ++h) {
      if (!w.OutlookBar()->isHeaderVisible(h)) continue;
      w.OutlookBar()->setCurrentIndex(h);
      shoot(QString::fromLatin1(names[h]));
    }
    w.OutlookBar()->setCurrentIndex(mainwindow::HeaderMaterial);
    QTreeView* tree = w.Tree(mainwindow::KindMaterial);
    auto* model = w.TreeModel(mainwindow::KindMaterial);
    const QModelIndex steels = model->index(0, 0);
    tree->expand(steels);
    QApplication::processEvents();
    const QModelIndex group = model->index(0, 0, steels);
    tree->expand(group);
    QApplication::processEvents();
    if (model->rowCount(group) > 1) tree->setCurrentIndex(model->index(1, 0, group));
    shoot(QStringLiteral("06-group-expanded"));

    // Menus open, on "Сталь 45" in the materials tree.
    auto shootScreen = [&](const QString& name) {
      for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(50);
      }
      if (!w.screen()->grabWindow(0).save(out + QLatin1Char('/') + name + QStringLiteral(".png"))) ++failures;
    };
    bo::ocl::Variables v;
    v.set(QStringLiteral("varName"), bo::ocl::Element::fromValue(QStringLiteral("Сталь 45")));
    const auto found = bo::evaluateQuery(*catalogue::CatalogueMapper(),
                                         QStringLiteral("Material.allInstances->select(name=varName)"), &v);
    bo::BusinessObject* steel = found.objects.empty() ? found.object : found.objects.front();
    if (steel) w.LocateReference(catalogue::GetObjectReference(steel));
    w.activateWindow();
    tree->setFocus();
    w.UpdateCommands();
    auto shootMenu = [&](const char* menuName, const QString& name) {
      QMenu* menu = w.menuBar()->findChild<QMenu*>(QString::fromLatin1(menuName));
      if (!menu) {
        ++failures;
        return;
      }
      w.menuBar()->setActiveAction(menu->menuAction());
      shootScreen(name);
      menu->hide();
      tree->setFocus();
      w.UpdateCommands();
    };
    shootMenu("miFile", QStringLiteral("07-menu-file"));
    shootMenu("miEditor", QStringLiteral("08-menu-editor-read"));
    shootMenu("miView", QStringLiteral("09-menu-view"));
    shootMenu("miService", QStringLiteral("10-menu-service-read"));
    shootMenu("miHelp", QStringLiteral("11-menu-help"));
    w.Command(mainwindow::ActionEditor)->trigger();
    tree->setFocus();
    w.UpdateCommands();
    shootMenu("miEditor", QStringLiteral("12-menu-editor-editing"));
    shootMenu("miService", QStringLiteral("13-menu-service-editing"));
    w.TreePopup()->popup(tree->viewport()->mapToGlobal(tree->visualRect(tree->currentIndex()).center()));
    shootScreen(QStringLiteral("14-tree-popup-editing"));
    w.TreePopup()->hide();
    QTimer::singleShot(300, [&] {
      shootScreen(QStringLiteral("15-about"));
      if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    uikit::windowOpener().call<mainwindow::ShowAboutEntry>(mainwindow::kShowAbout);
    w.Command(mainwindow::ActionEditor)->trigger();
    w.SetAutomationObjectCount({});
    w.close();
  }
  core::FreeConfigRegistry();
  return failures;
}

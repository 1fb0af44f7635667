// Writes the catalogue window, filled from the catalogue of the current
// settings, to PNG files at a fixed size: each outlook header, then a group
// of the materials tree expanded. Run by scripts/screenshots-main.
#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <QTest>
#include <QTreeView>
#include <cstdio>

#include "admin/AdminCommon.h"
#include "catalogue/BoldDataModule.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "main_window/MainWindow.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/ui/OutlookBar.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  QDir().mkpath(out);
  admin::InstallAccessAdministration();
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
    w.SetAutomationObjectCount({});
    w.close();
  }
  core::FreeConfigRegistry();
  return failures;
}

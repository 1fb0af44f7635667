#pragma once
// The editors' widget tests run over a copy of the sample catalogue opened
// by the real data module, with boxes answered by script.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <functional>

#include "catalogue/BoldDataModule.h"
#include "catalogue/UndoManager.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "core/SharedServices.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"

namespace editors::testing {

inline void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Runs `step` on the modal dialog once it is up (inside its exec()).
inline void whenModal(std::function<void(QWidget*)> step) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    step(modal);
  });
  timer->start();
}

class EditorCatalogue : public ::testing::Test {
 protected:
  EditorCatalogue() {
    QDir().mkpath(home.dataFolder());
    EXPECT_TRUE(QFile::copy(MATERIALS_SAMPLE, databaseFile()));
    QFile::setPermissions(databaseFile(), QFile::ReadOwner | QFile::WriteOwner);
    core::ClearDeferredMessages();
    dm = std::make_unique<catalogue::TBoldDataModule>();
    core::GetConfigRegistry();
    core::ClearDeferredMessages();
  }
  ~EditorCatalogue() override {
    if (auto* undo = catalogue::GetUndoManager())
      while (undo->Level() >= 0) undo->RollbackTransaction();
    uikit::SetEditingMode(false);
    dm.reset();
    core::FreeConfigRegistry();
    core::ClearDeferredMessages();
  }
  QString databaseFile() const { return home.dataFolder() + "/MaterialsAccess.sqlite"; }
  bo::ObjectSystem& sys() const { return *catalogue::CatalogueSystem(); }
  int level() const { return catalogue::GetUndoManager()->Level(); }

  // The objects of an OCL text, read from the database where it can.
  std::vector<bo::BusinessObject*> all(const QString& ocl, const QString& name = {}) {
    bo::ocl::Variables v;
    v.set(QStringLiteral("varName"), bo::ocl::Element::fromValue(name));
    auto e = bo::evaluateQuery(*catalogue::CatalogueMapper(), ocl, &v);
    if (e.objects.empty() && e.object) return {e.object};
    return e.objects;
  }
  template <class T>
  T* first(const QString& ocl, const QString& name = {}) {
    auto list = all(ocl, name);
    return list.empty() ? nullptr : dynamic_cast<T*>(list.front());
  }
  // Rows of a table as stored, read on a connection of the test's own.
  qint64 storedCount(const QString& table, const QString& name = {}) const {
    qint64 n = -1;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("editors-check"));
      db.setDatabaseName(databaseFile());
      EXPECT_TRUE(db.open());
      QSqlQuery q(db);
      // The table is one of the test's own words; the name is bound.
      q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1%2")
                    .arg(table, name.isNull() ? QString() : QStringLiteral(" WHERE NAME = ?")));
      if (!name.isNull()) q.addBindValue(name);
      EXPECT_TRUE(q.exec() && q.next());
      n = q.value(0).toLongLong();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("editors-check"));
    return n;
  }

  testkit::TempHome home;
  uikit::AnsweringUiService ui;
  std::unique_ptr<catalogue::TBoldDataModule> dm;
};

}  // namespace editors::testing

#pragma once
// The editors' widget tests run over the shipped sample opened as the
// program opens it, with boxes answered by script.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <functional>

#include "catalogue/UndoManager.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "core/SharedServices.h"
#include "platform/testkit/WhenModal.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"

namespace editors::testing {

inline void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

using testkit::dropWaitingForModal;
using testkit::kWaitingForModal;
using testkit::whenModal;

class EditorCatalogue : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(dropWaitingForModal(), 0) << "a modal dialog the test waited for never opened";
  }
  ~EditorCatalogue() override {
    if (auto* undo = catalogue::GetUndoManager())
      while (undo->Level() >= 0) undo->RollbackTransaction();
    uikit::SetEditingMode(false);
  }
  QString databaseFile() const { return sampleCatalogue.databaseFile(); }
  bo::ObjectSystem& sys() const { return sampleCatalogue.system(); }
  int level() const { return catalogue::GetUndoManager()->Level(); }

  // The objects of an OCL text, read from the database where it can.
  std::vector<bo::BusinessObject*> all(const QString& ocl, const QString& name = {}) {
    return sampleCatalogue.all(ocl, name);
  }
  template <class T>
  T* first(const QString& ocl, const QString& name = {}) {
    return sampleCatalogue.first<T>(ocl, name);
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

  // One number a query gives over the stored catalogue (values bound).
  qint64 storedNumber(const QString& sql, const QVariantList& binds = {}) const {
    qint64 n = -1;
    {
      QSqlDatabase db =
          QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("editors-number"));
      db.setDatabaseName(databaseFile());
      EXPECT_TRUE(db.open());
      QSqlQuery q(db);
      q.prepare(sql);
      for (const QVariant& b : binds) q.addBindValue(b);
      EXPECT_TRUE(q.exec() && q.next()) << sql.toStdString();
      n = q.value(0).toLongLong();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("editors-number"));
    return n;
  }

  // Another program deletes the stored row of the object (the table is one
  // of the test's own words; the id is bound).
  void deleteAsAnotherProgram(const QString& table, qint64 id) const {
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
      db.setDatabaseName(databaseFile());
      ASSERT_TRUE(db.open());
      QSqlQuery q(db);
      q.prepare(QStringLiteral("DELETE FROM %1 WHERE BOLD_ID = ?").arg(table));
      q.addBindValue(id);
      ASSERT_TRUE(q.exec());
      ASSERT_EQ(q.numRowsAffected(), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
  }

  // Another program renames a table (both names the test's own words).
  void renameAsAnotherProgram(const QString& table, const QString& to) const {
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
      db.setDatabaseName(databaseFile());
      ASSERT_TRUE(db.open());
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, to)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
  }

  uikit::AnsweringUiService ui;
  cattest::OpenCatalogue sampleCatalogue;
  const testkit::TempHome& home = sampleCatalogue.home();
};

}  // namespace editors::testing

#pragma once
// Small helpers of the satellites' tests: a program folder, an INI file, a
// fixture database filled by plain SQL, and reading rows back.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"
#include "satellites/shell/ConnectionString.h"
#include "satellites/shell/ControlStatusBar.h"
#include "satellites/shell/MainFrame.h"

namespace sattest {

// Runs statements on a file or connection; fails the test on error.
inline void execAll(QSqlDatabase db, const QStringList& statements) {
  for (const QString& sql : statements) {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  }
}

// A separate connection to an SQLite file for checking what was written.
class SqliteFile {
 public:
  explicit SqliteFile(const QString& path) : name_("chk_" + QUuid::createUuid().toString(QUuid::Id128)) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name_);
    db.setDatabaseName(path);
    db.open();
  }
  ~SqliteFile() {
    { QSqlDatabase::database(name_, false).close(); }
    QSqlDatabase::removeDatabase(name_);
  }
  QSqlDatabase db() const { return QSqlDatabase::database(name_); }
  void exec(const QStringList& statements) const { execAll(db(), statements); }
  // Every row of a query, each as its fields joined by "|".
  QStringList rows(const QString& sql) const {
    QStringList out;
    QSqlQuery q(db());
    if (!q.exec(sql)) return {"error: " + q.lastError().text()};
    while (q.next()) {
      QStringList fields;
      for (int i = 0; i < q.record().count(); ++i) fields << q.value(i).toString();
      out << fields.join('|');
    }
    return out;
  }

 private:
  QString name_;
};

// Types text key by key (QTest::keyClicks knows only ASCII letters).
inline void typeText(QWidget* widget, const QString& text) {
  for (const QChar ch : text) {
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}

// The only box said a failed read naming the table, as the status line did.
inline void expectReadFailureSaid(const uikit::AnsweringUiService& ui, const satellites::CMainFrame& frame,
                                  const QString& table) {
  ASSERT_EQ(ui.boxes().size(), 1);
  const auto& box = ui.boxes()[0];
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_TRUE(box.text.startsWith("Не удалось прочитать базу данных")) << box.text.toStdString();
  EXPECT_TRUE(box.text.contains(table)) << box.text.toStdString();
  EXPECT_EQ(frame.controlStatusBar()->statusText(), box.text.section('\n', 0, 0));
}

// Program paths inside a test's home, with the program folder made.
inline satellites::ProgramPaths programIn(const testkit::TempHome& home, const QString& program) {
  QDir().mkpath(home.file("bin"));
  QDir().mkpath(home.settingsFolder());
  return satellites::BuildProgramPaths(program, home.file("bin"));
}

}  // namespace sattest

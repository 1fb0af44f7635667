/*
 * Checks how a connection string is picked from an INI file, how it is parsed into settings and
 * where the program looks for it. Each test runs a table of cases; the last one builds a fresh
 * program folder for every case and works on process-wide state (environment variables and Qt's
 * library path), so its cases cannot run side by side. Where no string results, it goes on to
 * connect a DataSource, which must make the program's own database with its table. That step needs
 * the sqlite3 command-line tool.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include "SatelliteFixtures.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"
#include "satellites/data/Database.h"
#include "satellites/dorvale/FricTable.h"
#include "satellites/shell/ConnectionString.h"

using namespace satellites;

TEST(ConnectionString, IniLines) {
  // 42 + 957 + 7 = 1006 characters. The spaces stand inside the line, so trimming cannot shorten
  // it, and the port at the far end would be lost if the line were cut.
  const QString longLine = "Provider=SQLite;Data Source=/tmp/x.sqlite;" + QString(957, ' ') + ";Port=5";
  ASSERT_GE(longLine.size(), 1000);
  // The last line that is neither blank nor a comment wins, trimmed at both ends; a line of spaces
  // counts as blank, and CRLF endings are accepted.
  struct Case {
    QByteArray content;
    QString expected;
  } cases[] = {
      {"", ""},
      {"; only\n;comments\n", ""},
      {"Provider=SQLite;Data Source=a\nProvider=SQLite;Data Source=b\n", "Provider=SQLite;Data Source=b"},
      {"Provider=SQLite;Data Source=a\n\n", "Provider=SQLite;Data Source=a"},
      {"Provider=SQLite;Data Source=a\r\n   \r\n; later comment\r\n", "Provider=SQLite;Data Source=a"},
      {"  Provider=SQLite;Data Source=a  ", "Provider=SQLite;Data Source=a"},
      {longLine.toUtf8() + "\n", longLine.trimmed()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ConnectionLineOfIni(c.content), c.expected) << c.content.left(60).data();
}

TEST(ConnectionString, Pairs) {
  // Case in keys and provider names, spaces around the signs and quotes around a value do not
  // matter, and the port is 5432 when none is given. A missing or unknown provider, a missing data
  // source and a port that is no number are refused.
  struct Case {
    QString text;
    bool ok;
    ConnectionSettings::Provider provider;
    QString dataSource, server, user;
    int port;
  } cases[] = {
      {"Provider=SQLite;Data Source=/d/f.sqlite", true, ConnectionSettings::Provider::SQLite, "/d/f.sqlite",
       "", "", 5432},
      {"provider = postgresql ; Server=db.local;Port=6543;Data Source=fric;User ID=eng", true,
       ConnectionSettings::Provider::PostgreSQL, "fric", "db.local", "eng", 6543},
      {"Provider=SQLite;Data Source=\"/d/with space.sqlite\"", true, ConnectionSettings::Provider::SQLite,
       "/d/with space.sqlite", "", "", 5432},
      {"Provider=SQLite;Data Source=x;Password=secret", true, ConnectionSettings::Provider::SQLite, "x", "",
       "", 5432},
      {"Data Source=x", false, {}, "", "", "", 0},
      {"Provider=Jet;Data Source=x", false, {}, "", "", "", 0},
      {"Provider=PostgreSQL;Data Source=x;Port=none", false, {}, "", "", "", 0},
      {"Provider=SQLite", false, {}, "", "", "", 0},
  };
  for (const auto& c : cases) {
    QString error;
    const auto s = ParseConnectionString(c.text, &error);
    ASSERT_EQ(s.has_value(), c.ok) << c.text.toStdString();
    // A refused string must explain itself, and it has no settings to read, so the comparisons
    // below are skipped.
    if (!c.ok) {
      EXPECT_FALSE(error.isEmpty());
      continue;
    }
    EXPECT_EQ(s->provider, c.provider);
    EXPECT_EQ(s->dataSource, c.dataSource);
    EXPECT_EQ(s->server, c.server);
    EXPECT_EQ(s->user, c.user);
    EXPECT_EQ(s->port, c.port);
  }
}

// Where the program's INI and the connection library are, and what it gets.
TEST(ConnectionString, IniAndLibraryFixtures) {
  // 44 characters and 1000 semicolons, expected back whole: the empty pairs at the end are not
  // stripped from the text.
  const QString longLine = "Provider=SQLite;Data Source=/tmp/long.sqlite" + QString(1000, ';');
  enum Library { NoLibrary, BesideProgram, OnLibraryPath };
  // An existing INI settles the matter: with only comments in it the result is None, even though
  // the library beside the program would answer. The library is asked only when there is no INI.
  struct Case {
    const char* name;
    std::optional<QByteArray> ini;  // nothing: no INI file
    Library library;
    const char* stubAnswer;  // null: the stub answers null
    QString expected;
    ConnectionSource source;
  } cases[] = {
      {"comments only", QByteArray("; Provider=SQLite;Data Source=x\n;\n"), BesideProgram,
       "Provider=SQLite;Data Source=lib", "", ConnectionSource::None},
      {"two lines", QByteArray("Provider=SQLite;Data Source=one\nProvider=SQLite;Data Source=two\n"),
       NoLibrary, nullptr, "Provider=SQLite;Data Source=two", ConnectionSource::Ini},
      {"trailing empty line", QByteArray("Provider=SQLite;Data Source=one\n\n"), NoLibrary, nullptr,
       "Provider=SQLite;Data Source=one", ConnectionSource::Ini},
      {"1000-character line", longLine.toUtf8(), NoLibrary, nullptr, longLine, ConnectionSource::Ini},
      {"no file, stub beside", std::nullopt, BesideProgram, "Provider=SQLite;Data Source=from-lib",
       "Provider=SQLite;Data Source=from-lib", ConnectionSource::Library},
      {"no file, stub answers null", std::nullopt, BesideProgram, nullptr, "", ConnectionSource::None},
      {"stub on the library path only", std::nullopt, OnLibraryPath, "Provider=SQLite;Data Source=from-lib",
       "", ConnectionSource::None},
      {"neither", std::nullopt, NoLibrary, nullptr, "", ConnectionSource::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempHome home;
    const ProgramPaths paths = sattest::programIn(home, "Dorvale");
    if (c.ini) testkit::writeFile(paths.iniFile, *c.ini);
    const QString stubName = QFileInfo(MOSSENDI_STUB).fileName();
    if (c.library == BesideProgram) {
      ASSERT_TRUE(QFile::copy(MOSSENDI_STUB, paths.programFolder + "/" + stubName));
    }
    const QByteArray oldLdPath = qgetenv("LD_LIBRARY_PATH");
    // The stub is put where a wider search could find it; the expected None shows that only the
    // program folder counts.
    if (c.library == OnLibraryPath) {
      QDir().mkpath(home.file("lib"));
      ASSERT_TRUE(QFile::copy(MOSSENDI_STUB, home.file("lib/") + stubName));
      QCoreApplication::addLibraryPath(home.file("lib"));
      qputenv("LD_LIBRARY_PATH", home.file("lib").toUtf8());
    }
    // Set or removed anew in each pass, so no answer carries over from the case before.
    if (c.stubAnswer)
      qputenv("MOSSENDI_STUB_STRING", c.stubAnswer);
    else
      qunsetenv("MOSSENDI_STUB_STRING");
    const LoadedConnection loaded = LoadConnectionString(paths);
    EXPECT_EQ(loaded.text, c.expected);
    EXPECT_EQ(loaded.source, c.source);
    qunsetenv("MOSSENDI_STUB_STRING");
    if (c.library == OnLibraryPath) {
      QCoreApplication::removeLibraryPath(home.file("lib"));
      qputenv("LD_LIBRARY_PATH", oldLdPath);
    }
    if (c.source == ConnectionSource::None) {
      // Without a string the program's own file is made, with its table.
      uikit::AnsweringUiService ui;
      DataSource source(loaded.text, paths, dorvale::FricTableSetup());
      ASSERT_TRUE(source.connect());
      // A separate program reads the file, so the check does not lean on the data layer it is
      // testing.
      QProcess sqlite;
      sqlite.start("sqlite3", {paths.defaultDatabase, ".tables"});
      ASSERT_TRUE(sqlite.waitForFinished(10000));
      EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(), "fric");
      EXPECT_TRUE(ui.boxes().isEmpty());
    }
  }
}

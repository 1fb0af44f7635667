#include "platform/objsys/persist/SqliteFolding.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace bo {

namespace {

void upper(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const int size = sqlite3_value_bytes(argv[0]);
  // Plain ASCII (codes, numbers) folds without leaving UTF-8.
  QByteArray out(text, size);
  bool ascii = true;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  if (!ascii) out = QString::fromUtf8(text, size).toUpper().toUtf8();
  sqlite3_result_text(context, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

}  // namespace

bool foldCaseAsProgram(const QSqlDatabase& db) {
  if (!db.driver() || !db.driverName().startsWith(QLatin1String("QSQLITE"))) return false;
  const QVariant handle = db.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return false;
  sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
  if (!connection) return false;
  // A driver built with a SQLite of its own must not be handed to this one.
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("SELECT sqlite_version()")) || !q.next() ||
      q.value(0).toString() != QString::fromLatin1(sqlite3_libversion()))
    return false;
  q.finish();
  return sqlite3_create_function_v2(connection, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                    &upper, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace bo

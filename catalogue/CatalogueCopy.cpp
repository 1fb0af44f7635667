/*
 * Copies a whole catalogue from one database to another in SQL, with class numbers and object ids
 * unchanged. CopyCatalogue opens both ends through Connections, refuses a source of another
 * structure or with unknown tables and a target that already holds a catalogue, then creates the
 * tables and calls copyRows. The object systems serve to give the mappers their table and column
 * maps, while rows pass straight from query to query. On failure the rows are rolled back, the new
 * tables dropped and a newly made file deleted, in that order.
 */
#include "catalogue/CatalogueCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <utility>
#include <vector>

#include "model/DatabaseUpgrade.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ValueTypes.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace catalogue {
namespace {

[[noreturn]] void fail(const QString& text) { throw veltrano::Error(text); }

// A slash decides: ./cat.db is a file, while cat.db alone is looked up as an alias.
bool isFilePath(const QString& name) { return name.contains(QLatin1Char('/')); }

// Table names without a schema, in upper case.
QStringList tablesOf(const QSqlDatabase& db) {
  QStringList names;
  for (const QString& name : db.tables(QSql::Tables)) names << name.section(QLatin1Char('.'), -1).toUpper();
  return names;
}

bool holdsCatalogue(const QSqlDatabase& db) { return tablesOf(db).contains(QStringLiteral("BOLD_TYPE")); }

// Both connections, removed again however the copy ends.
class Connections {
 public:
  // Removing a connection needs all handles to it gone; CopyCatalogue declares this object first,
  // so its handles and mappers are destroyed before this runs. The file is removed after the
  // connections are closed.
  ~Connections() {
    for (const QString& name : names_) {
      { QSqlDatabase::database(name, false).close(); }
      QSqlDatabase::removeDatabase(name);
    }
    // A target file made by a copy that failed goes too.
    if (!kept_ && !newFile_.isEmpty()) QFile::remove(newFile_);
  }
  void keepTarget() { kept_ = true; }
  QSqlDatabase open(const QString& name, const dbalias::AliasStore& store, bool source) {
    // The count makes the names distinct: the source gets catalogue_copy_0 and the target
    // catalogue_copy_1. Each name is recorded before its database is opened, so a failed opening
    // is cleaned up as well.
    const QString connection = QStringLiteral("catalogue_copy_%1").arg(names_.size());
    // Stays empty for an alias of another driver, which skips the file checks below.
    QString file;
    if (isFilePath(name))
      file = name;
    else if (const dbalias::AliasDefinition def = store.resolve(name); def.driver == QLatin1String("QSQLITE"))
      file = def.database;
    // Opening a missing file would make an empty one.
    if (source && !file.isEmpty() && !QFileInfo(file).isFile())
      fail(QStringLiteral("Нет файла каталога %1").arg(file));
    // Remembered only when the target file isn't there yet; a file that existed before is never
    // deleted.
    if (!source && !file.isEmpty() && !QFileInfo::exists(file)) newFile_ = file;
    if (!isFilePath(name)) {
      names_ << connection;
      return dbalias::openAlias(name, connection, store);
    }
    names_ << connection;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(file);
    if (source) db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) fail(QStringLiteral("Не удалось открыть %1: %2").arg(file, db.lastError().text()));
    return db;
  }

 private:
  QStringList names_;
  QString newFile_;
  bool kept_ = false;
};

// Drivers can return the same column as different variant types, so the value is converted by the
// model's type, and null becomes a null of that type. A flag read as true is bound as 1.
QVariant toColumn(const QVariant& v, bo::ValueType type) {
  if (v.isNull()) return bo::sqlNullOf(type);
  switch (type) {
    case bo::ValueType::String:
      return v.toString();
    case bo::ValueType::Float:
      return v.toDouble();
    case bo::ValueType::Blob:
      return v.toByteArray();
    default:  // numbers, flags and links
      return v.toLongLong();
  }
}

struct Column {
  QString name;
  bo::ValueType type;
};

// Every row of `table` from `src` into `dst`; the number of rows.
qint64 copyTable(QSqlDatabase& src, QSqlDatabase& dst, const QString& table,
                 const std::vector<Column>& columns) {
  QStringList names, marks;
  for (const Column& c : columns) {
    names << c.name;
    marks << QStringLiteral("?");
  }
  QSqlQuery read(src);
  // Rows are taken one after another without caching, which keeps a large table out of memory.
  read.setForwardOnly(true);
  if (!read.exec(QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), table)))
    fail(QStringLiteral("Не удалось прочитать таблицу %1: %2").arg(table, read.lastError().text()));
  QSqlQuery write(dst);
  // Prepared once and run per row. For BOLD_TYPE the text is INSERT INTO BOLD_TYPE (BOLD_TYPE,
  // CLASSNAME) VALUES (?, ?); both statements list the columns in the same order, so index i fits
  // both.
  if (!write.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
    fail(QStringLiteral("Не удалось записать таблицу %1: %2").arg(table, write.lastError().text()));
  qint64 rows = 0;
  while (read.next()) {
    for (int i = 0; i < int(columns.size()); ++i)
      write.bindValue(i, toColumn(read.value(i), columns[i].type));
    if (!write.exec())
      fail(QStringLiteral("Не удалось записать таблицу %1: %2").arg(table, write.lastError().text()));
    ++rows;
  }
  // next() returns false at the end and on an error alike; without this test a broken read would
  // pass for a complete, shorter table.
  if (read.lastError().isValid())
    fail(QStringLiteral("Не удалось прочитать таблицу %1: %2").arg(table, read.lastError().text()));
  return rows;
}

qint64 singleNumber(QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  if (!q.exec(sql) || !q.next())
    fail(QStringLiteral("Не удалось выполнить %1: %2").arg(sql, q.lastError().text()));
  return q.value(0).toLongLong();
}

void exec(QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
  QSqlQuery q(db);
  // PostgreSQL prepares no transaction statements; those carry no values.
  bool ok = values.isEmpty() ? q.exec(sql) : q.prepare(sql);
  for (int i = 0; ok && i < values.size(); ++i) q.bindValue(i, values[i]);
  if (!ok || (!values.isEmpty() && !q.exec()))
    fail(QStringLiteral("Не удалось выполнить %1: %2").arg(sql, q.lastError().text()));
}

// The rows, read from one snapshot of the source and written in one
// transaction of the target.
CopyResult copyRows(QSqlDatabase& src, QSqlDatabase& dst, const bo::PersistenceMapper& map) {
  if (!src.transaction()) fail(QStringLiteral("Не удалось начать чтение: %1").arg(src.lastError().text()));
  // PostgreSQL accepts this only before the first query of the transaction; it makes the later
  // SELECTs see the same state while others write.
  if (src.driverName() == QLatin1String("QPSQL"))
    exec(src, QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY"));
  if (!dst.transaction()) fail(QStringLiteral("Не удалось начать запись: %1").arg(dst.lastError().text()));
  CopyResult result;
  try {
    const auto number = bo::ValueType::Integer;
    // The source's class numbers, not the ones the new tables were given.
    exec(dst, QStringLiteral("DELETE FROM BOLD_TYPE"));
    copyTable(src, dst, QStringLiteral("BOLD_TYPE"),
              {{"BOLD_TYPE", number}, {"CLASSNAME", bo::ValueType::String}});
    // Carries the source's number over into the row the target already has: a maximum of 5001
    // there becomes 5001 here.
    exec(dst, QStringLiteral("UPDATE BOLD_ID SET BOLD_ID = ?"),
         {singleNumber(src, QStringLiteral("SELECT MAX(BOLD_ID) FROM BOLD_ID"))});
    result.objects =
        copyTable(src, dst, QStringLiteral("BOLD_OBJECT"), {{"BOLD_ID", number}, {"BOLD_TYPE", number}});
    for (const bo::ClassInfo* cls : map.system().model().classes()) {
      const bo::TableMap* t = map.tableOf(*cls);
      if (!t) continue;
      std::vector<Column> columns{{"BOLD_ID", number}, {"BOLD_TYPE", number}};
      // A role column stores the number of the linked object, so it is copied as an integer
      // whatever its valueType says.
      for (const bo::MemberInfo* m : t->columns)
        columns.push_back({m->column.toUpper(), m->isRole() ? number : m->valueType});
      copyTable(src, dst, t->table, columns);
      ++result.tables;
    }
    if (!dst.commit()) fail(QStringLiteral("Не удалось сохранить копию: %1").arg(dst.lastError().text()));
  } catch (...) {
    dst.rollback();
    src.rollback();
    throw;
  }
  src.rollback();  // only read
  return result;
}

}  // namespace

CopyResult CopyCatalogue(const QString& from, const QString& to, const dbalias::AliasStore& store) {
  if (from == to) fail(QStringLiteral("Каталог нельзя скопировать в него же (%1)").arg(from));
  Connections connections;
  QSqlDatabase src = connections.open(from, store, true);
  QSqlDatabase dst = connections.open(to, store, false);
  if (!holdsCatalogue(src)) fail(QStringLiteral("%1 не содержит каталога").arg(from));
  // The source is only read, never upgraded, so a structure other than the current one ends the
  // copy here.
  const auto version = model::ReadStructureVersion(src);
  if (version != model::CurrentStructureVersion)
    fail(QStringLiteral("Структура каталога %1 устарела: откройте его один раз программой Materials, "
                        "она обновит структуру, и повторите копирование")
             .arg(from));
  if (holdsCatalogue(dst))
    fail(QStringLiteral("%1 уже содержит каталог: копирование в него отменено, ничего не изменено").arg(to));

  bo::ObjectSystem srcSystem(BusinessClasses_model());
  bo::PersistenceMapper srcMap(srcSystem, src);
  srcMap.open(bo::PersistenceMapper::OpenMode::ReadOnly);
  srcMap.requireColumns();
  // Tables the model does not know would be left behind.
  QStringList unknown;
  // A table counts as known when a class of the model maps to it; the BOLD_ tables are skipped.
  // The unknown names are gathered first so that the message lists them together.
  for (const QString& table : tablesOf(src)) {
    if (table.startsWith(QLatin1String("BOLD_"))) continue;
    bool known = false;
    for (const bo::ClassInfo* cls : srcSystem.model().classes())
      if (const bo::TableMap* t = srcMap.tableOf(*cls); t && t->table.toUpper() == table) known = true;
    if (!known) unknown << table;
  }
  if (!unknown.isEmpty())
    fail(QStringLiteral("%1 содержит таблицы, которых нет в модели каталога (%2): копирование отменено")
             .arg(from, unknown.join(QStringLiteral(", "))));

  // Taken before createSchema, so a failure drops only tables added since and leaves the target's
  // earlier ones alone.
  const QStringList before = tablesOf(dst);
  bo::ObjectSystem dstSystem(BusinessClasses_model());
  try {
    bo::PersistenceMapper dstMap(dstSystem, dst);
    dstMap.createSchema();
    const CopyResult result = copyRows(src, dst, dstMap);
    // Follows the commit inside copyRows; until then a new target file is still due for deletion.
    connections.keepTarget();
    return result;
  } catch (...) {
    // The tables made for the copy go again: the target is as it was found.
    for (const QString& table : tablesOf(dst))
      if (!before.contains(table)) QSqlQuery(dst).exec(QStringLiteral("DROP TABLE %1").arg(table));
    throw;
  }
}

}  // namespace catalogue

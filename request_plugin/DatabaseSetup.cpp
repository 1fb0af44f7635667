#include "request_plugin/DatabaseSetup.h"

#include <odbcinst.h>
#include <sqlext.h>

#include <QFileInfo>
#include <cstring>
#include <vector>

#include "platform/dbalias/AliasStore.h"
#include "request_plugin/BrellinDM.h"

namespace brellin {
namespace {

constexpr char kAccessDriver[] = "Microsoft Access Driver (*.mdb)";

QStringList installedDrivers() {
  std::vector<char> names(64 * 1024, '\0');
  WORD used = 0;
  if (!SQLGetInstalledDrivers(names.data(), WORD(names.size() - 2), &used)) return {};
  QStringList out;
  // Zero-separated, ended by an empty name.
  for (const char* p = names.data(); *p && p < names.data() + names.size(); p += std::strlen(p) + 1)
    out << QString::fromUtf8(p);
  return out;
}

// Restores the installer's mode whatever happens between.
struct ConfigMode {
  UWORD old = ODBC_BOTH_DSN;
  explicit ConfigMode(UWORD mode) {
    SQLGetConfigMode(&old);
    SQLSetConfigMode(mode);
  }
  ~ConfigMode() { SQLSetConfigMode(old); }
};

// A line break would start another entry of the user's ODBC file.
bool oneLine(const QString& text) {
  for (const QChar c : text)
    if (c.category() == QChar::Other_Control) return false;
  return true;
}

}  // namespace

QString AccessOdbcDriver() {
  const QStringList drivers = installedDrivers();
  if (drivers.contains(kAccessDriver)) return kAccessDriver;
  for (const QString& d : drivers)
    if (d.contains("Access", Qt::CaseInsensitive) || d.contains("MDBTools", Qt::CaseInsensitive)) return d;
  return {};
}

bool UsableSourceName(const QString& name) {
  if (name.trimmed().isEmpty() || !oneLine(name) || name.contains(u'[') || name.contains(u']')) return false;
  return name.toUtf8().size() <= SQL_MAX_DSN_LENGTH;
}

bool CreateAccessDataSource(const QString& name, const QString& file) {
  if (!UsableSourceName(name) || file.trimmed().isEmpty() || !oneLine(file)) return false;
  const QString driver = AccessOdbcDriver();
  if (driver.isEmpty()) return false;
  const QByteArray dsn = name.toUtf8();
  const ConfigMode user(ODBC_USER_DSN);
  // Writing the data source drops an older one of that name first, so the
  // name is left with one entry holding the new file.
  if (!SQLWriteDSNToIni(dsn.constData(), driver.toUtf8().constData())) return false;
  return SQLWritePrivateProfileString(dsn.constData(), "DBQ", file.toUtf8().constData(), "odbc.ini");
}

bool CreateCatalogueAlias(const QString& alias, const QString& file) {
  if (!UsableSourceName(alias) || file.trimmed().isEmpty()) return false;
  dbalias::AliasDefinition def;
  def.driver = "QSQLITE";
  def.database = QFileInfo(file).absoluteFilePath();
  try {
    dbalias::AliasStore().define(alias, def);
    return true;
  } catch (const dbalias::AliasError&) {
    return false;
  }
}

QString DatabaseFileOfAlias(const QString& alias) {
  if (alias.isEmpty()) return {};
  if (auto def = FindAlias(alias)) return def->driver == "QSQLITE" ? def->database : QString();
  // Else the file the plug-in itself opens for the alias, when it is there.
  const QString file = DefaultCatalogueFile(alias);
  return QFileInfo(file).isFile() ? file : QString();
}

int CopyOut(const QString& text, char* buffer, int size) {
  const QByteArray bytes = text.toUtf8();
  const int needed = int(bytes.size()) + 1;
  if (!buffer || size <= 0) return needed;
  if (needed <= size)
    std::memcpy(buffer, bytes.constData(), size_t(needed));
  else
    buffer[0] = '\0';
  return needed;
}

}  // namespace brellin

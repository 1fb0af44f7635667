/*
 * Hands out catalogue files of two kinds: copies of the shipped sample, made afresh on each call,
 * and one generated database that callers share. Failures while copying come back as false or an
 * empty path.
 */
#include "model/testing/SampleFiles.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include "data/sample/SampleCatalogue.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/TempHome.h"

namespace cattest {

QString shippedSample() { return QString::fromUtf8(MATERIALS_SAMPLE); }

bool copyShippedSample(const QString& file) {
  // QFile::copy does not overwrite, so an earlier copy has to go first; a file that was not there
  // is no error.
  QFile::remove(file);
  if (!QFile::copy(shippedSample(), file)) return false;
  // The copy takes over the source's permissions, and a read-only sample would otherwise give a
  // read-only copy.
  return QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

QString placeShippedSample(const QString& dataFolder) {
  const QString file = dataFolder + QStringLiteral("/MaterialsAccess.sqlite");
  if (!QDir().mkpath(dataFolder) || !copyShippedSample(file)) return {};
  return file;
}

QString placeShippedSample(const testkit::TempHome& home) { return placeShippedSample(home.dataFolder()); }

namespace {

struct Generated {
  QTemporaryDir dir;
  QString file;
  Generated() {
    file = dir.path() + "/catalogue.sqlite";
    {
      // The mapper, the system and this handle end with the inner block, because removeDatabase
      // needs the connection to be out of use.
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "sample-build");
      db.setDatabaseName(file);
      db.open();
      bo::ObjectSystem system(sample::catalogueModel());
      bo::PersistenceMapper mapper(system, db);
      mapper.createSchema();
      sample::buildCatalogue(system, 300);
      mapper.UpdateDatabase();
      db.close();
    }
    QSqlDatabase::removeDatabase("sample-build");
  }
};

}  // namespace

const QString& generatedCatalogueFile() {
  static Generated generated;
  return generated.file;
}

}  // namespace cattest

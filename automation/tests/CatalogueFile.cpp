/*
 * Builds the sample catalogue in a temporary directory on the first request and hands out the same
 * path afterwards.
 */
#include "automation/tests/CatalogueFile.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

#include "data/sample/SampleCatalogue.h"
#include "platform/objsys/Meta.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace providertest {
namespace {

struct Built {
  // Deletes the directory when destroyed, so the file lasts as long as the static Built.
  QTemporaryDir dir;
  QString file;
  Built() {
    file = dir.path() + "/catalogue.sqlite";
    {
      // Qt wants no connection object left when removeDatabase runs, hence the inner block.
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

Built& built() {
  static Built b;
  return b;
}

}  // namespace

const QString& SampleCatalogueFile() { return built().file; }

}  // namespace providertest

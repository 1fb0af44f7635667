#include "automation/tests/CatalogueFile.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

#include "platform/objsys/Meta.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace providertest {
namespace {

struct Built {
  QTemporaryDir dir;
  QString file;
  sample::CatalogueCounts counts;
  QString firstMaterial;
  Built() {
    file = dir.path() + "/catalogue.sqlite";
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "sample-build");
      db.setDatabaseName(file);
      db.open();
      bo::ObjectSystem system(sample::catalogueModel());
      bo::PersistenceMapper mapper(system, db);
      mapper.createSchema();
      counts = sample::buildCatalogue(system, 300);
      mapper.UpdateDatabase();
      const auto& materials = system.extentObjects(*system.model().findClass(u"Material"));
      firstMaterial = sample::value(materials.front(), "ObjectID").toString();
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
const sample::CatalogueCounts& SampleCatalogueCounts() { return built().counts; }
const QString& FirstMaterialID() { return built().firstMaterial; }

}  // namespace providertest

// Builds the units database from units.json through the object framework:
// the units model's own mapper creates the tables and saves the objects, so
// the file has exactly the layout the server reads.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <cstdio>
#include <stdexcept>

#include "platform/objsys/persist/PersistenceMapper.h"
#include "units_server/MeasurementClasses.h"

using namespace orvando;

namespace {

[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

class Builder {
 public:
  explicit Builder(bo::ObjectSystem& system) : s_(system) {}

  void nature(const QJsonObject& n) {
    auto* nature = s_.create<TMNature>();
    named(nature, n);
    if (n.contains("dimension")) nature->Set_Dimension(n.value("dimension").toString());
    // The creation hook made the basic unit.
    TBasicUnit* basic = nature->Get_BasicUnit();
    unit(basic, n.value("basic").toObject());
    for (const QJsonValue& v : n.value("units").toArray()) {
      const QJsonObject u = v.toObject();
      auto* derived = s_.create<TDerivedUnit>();
      unit(derived, u);
      const double factor = u.value("fromBasicFactor").toDouble(1.0);
      if (factor == 0.0 && u.value("toBasicFormula").toString().isEmpty())
        fail("unit " + u.value("name").toString() + " has a zero factor and no formula");
      derived->Set_FromBasicFactor(factor);
      derived->Set_FromBasicFormula(u.value("fromBasicFormula").toString(""));
      derived->Set_ToBasicFormula(u.value("toBasicFormula").toString(""));
      derived->Set_Nature(nature);
      derived->Set_BasicUnit(basic);
    }
    entities(n.value("entities").toArray(), nature);
  }

 private:
  void named(TNameAbleObject* o, const QJsonObject& j) {
    const QString id = j.value("id").toString();
    static const QRegularExpression re("^V[0-9A-F]{32}$");
    if (!re.match(id).hasMatch()) fail("bad identifier \"" + id + "\" of " + j.value("name").toString());
    if (seen_.contains(id)) fail("identifier used twice: " + id);
    seen_.insert(id);
    // Identifiers are kept: programs store them.
    o->Set_ObjectID(id);
    o->Set_Name(j.value("name").toString());
    if (j.contains("description")) o->Set_Description(j.value("description").toString());
  }

  void unit(TMUnit* u, const QJsonObject& j) {
    named(u, j);
    u->Set_Designation(j.value("designation").toString());
    if (j.contains("okeiIntDesignation")) u->Set_okeiIntDesignation(j.value("okeiIntDesignation").toString());
    if (j.contains("okeiCode")) u->Set_okeiCode(j.value("okeiCode").toInt());
  }

  void entities(const QJsonArray& list, TMEntity* parent) {
    for (const QJsonValue& v : list) {
      const QJsonObject e = v.toObject();
      auto* entity = s_.create<TMSubNature>();
      named(entity, e);
      entity->Set_ParentEntity(parent);
      entities(e.value("entities").toArray(), entity);
    }
  }

  bo::ObjectSystem& s_;
  QSet<QString> seen_;
};

void build(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) fail("cannot read " + source);
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &error);
  if (doc.isNull()) fail(source + ": " + error.errorString() + " at offset " + QString::number(error.offset));

  const QString temp = target + ".part";
  QFile::remove(temp);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "units");
    db.setDatabaseName(temp);
    if (!db.open()) fail("cannot create " + temp + ": " + db.lastError().text());
    {
      TMeasurementSystem units;
      bo::PersistenceMapper mapper(units.System(), db);
      mapper.createSchema();
      Builder builder(units.System());
      for (const QJsonValue& n : doc.object().value("natures").toArray()) builder.nature(n.toObject());
      mapper.UpdateDatabase();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase("units");
  QFile::remove(target);
  if (!QFile::rename(temp, target)) fail("cannot rename " + temp + " to " + target);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: units_dbgen units.json units.sqlite\n");
    return 2;
  }
  try {
    build(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "units_dbgen: %s\n", e.what());
    return 1;
  }
  return 0;
}

// Builds the units database from units.json in the object framework's table
// layout (see README.md): the program's units model reads it unchanged.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cstdio>
#include <stdexcept>

namespace {

// Class numbers of the units model, in model order.
enum ClassNo {
  cBusinessClassesRoot = 0,
  cIDAbleObject,
  cNameAbleObject,
  cMEntity,
  cMNature,
  cMSubNature,
  cMUnit,
  cBasicUnit,
  cDerivedUnit,
  cExternalReference,
  cExternalReferenceFrom,
  cExternalReferenceTo,
};
const char* const kClassNames[] = {"BusinessClassesRoot",
                                   "IDAbleObject",
                                   "NameAbleObject",
                                   "MEntity",
                                   "MNature",
                                   "MSubNature",
                                   "MUnit",
                                   "BasicUnit",
                                   "DerivedUnit",
                                   "ExternalReference",
                                   "ExternalReferenceFrom",
                                   "ExternalReferenceTo"};

const char* const kSchema[] = {
    "CREATE TABLE BOLD_OBJECT (BOLD_ID INTEGER NOT NULL PRIMARY KEY, BOLD_TYPE SMALLINT NOT NULL)",
    "CREATE TABLE BOLD_TYPE (BOLD_TYPE SMALLINT NOT NULL, CLASSNAME VARCHAR(255))",
    "CREATE TABLE BOLD_ID (BOLD_ID INTEGER NOT NULL)",
    "CREATE TABLE BOLD_TABLES (TABLENAME VARCHAR(255))",
    "CREATE TABLE MNATURE (BOLD_ID INTEGER NOT NULL PRIMARY KEY, BOLD_TYPE SMALLINT NOT NULL,"
    " OBJECTID VARCHAR(35), VERSIONID VARCHAR(10), NAME VARCHAR(255), DESCRIPTION VARCHAR(255),"
    " DIMENSION VARCHAR(14))",
    "CREATE TABLE MSUBNATURE (BOLD_ID INTEGER NOT NULL PRIMARY KEY, BOLD_TYPE SMALLINT NOT NULL,"
    " OBJECTID VARCHAR(35), VERSIONID VARCHAR(10), NAME VARCHAR(255), DESCRIPTION VARCHAR(255),"
    " PARENTENTITY INTEGER)",
    "CREATE TABLE BASICUNIT (BOLD_ID INTEGER NOT NULL PRIMARY KEY, BOLD_TYPE SMALLINT NOT NULL,"
    " OBJECTID VARCHAR(35), VERSIONID VARCHAR(10), NAME VARCHAR(255), DESCRIPTION VARCHAR(255),"
    " DESIGNATION VARCHAR(50), OKEIINTDESIGNATION VARCHAR(50), OKEICODE INTEGER, NATURE INTEGER,"
    " MNATURE INTEGER)",
    "CREATE TABLE DERIVEDUNIT (BOLD_ID INTEGER NOT NULL PRIMARY KEY, BOLD_TYPE SMALLINT NOT NULL,"
    " OBJECTID VARCHAR(35), VERSIONID VARCHAR(10), NAME VARCHAR(255), DESCRIPTION VARCHAR(255),"
    " DESIGNATION VARCHAR(50), OKEIINTDESIGNATION VARCHAR(50), OKEICODE INTEGER, NATURE INTEGER,"
    " FROMBASICFACTOR DOUBLE PRECISION, FROMBASICFORMULA VARCHAR(255), TOBASICFORMULA VARCHAR(255),"
    " BASICUNIT INTEGER)",
    "CREATE TABLE EXTERNALREFERENCEFROM (BOLD_ID INTEGER NOT NULL PRIMARY KEY, BOLD_TYPE SMALLINT NOT NULL,"
    " CLASSID VARCHAR(50), VERSIONID VARCHAR(10), OBJECTID VARCHAR(35), SOURCEID VARCHAR(255),"
    " COUNTER INTEGER, OWNER INTEGER)",
    "CREATE TABLE EXTERNALREFERENCETO (BOLD_ID INTEGER NOT NULL PRIMARY KEY, BOLD_TYPE SMALLINT NOT NULL,"
    " CLASSID VARCHAR(50), VERSIONID VARCHAR(10), OBJECTID VARCHAR(35), SOURCEID VARCHAR(255),"
    " OWNER INTEGER)",
    "CREATE INDEX IDX_MNATURE_OBJECTID ON MNATURE (OBJECTID)",
    "CREATE INDEX IDX_MSUBNATURE_OBJECTID ON MSUBNATURE (OBJECTID)",
    "CREATE INDEX IDX_MSUBNATURE_PARENTENTITY ON MSUBNATURE (PARENTENTITY)",
    "CREATE INDEX IDX_BASICUNIT_OBJECTID ON BASICUNIT (OBJECTID)",
    "CREATE INDEX IDX_DERIVEDUNIT_OBJECTID ON DERIVEDUNIT (OBJECTID)",
    "CREATE INDEX IDX_DERIVEDUNIT_NATURE ON DERIVEDUNIT (NATURE)",
};
const char* const kTables[] = {"BusinessClassesRoot", "MNature",     "MSubNature",
                               "BasicUnit",           "DerivedUnit", "ExternalReferenceFrom",
                               "ExternalReferenceTo"};

[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

class Writer {
 public:
  explicit Writer(QSqlDatabase db) : db_(db) {}

  void exec(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(db_);
    if (!q.prepare(sql)) fail(sql + ": " + q.lastError().text());
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec()) fail(sql + ": " + q.lastError().text());
  }

  int newObject(int classNo) {
    const int id = ++lastId_;
    exec("INSERT INTO BOLD_OBJECT (BOLD_ID, BOLD_TYPE) VALUES (?, ?)", {id, classNo});
    return id;
  }

  static QVariant text(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(key);
    return v.isUndefined() || v.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v.toString());
  }
  static QVariant code(const QJsonObject& o) {
    const QJsonValue v = o.value("okeiCode");
    return v.isDouble() ? QVariant(v.toInt()) : QVariant(QMetaType::fromType<int>());
  }
  void checkId(const QJsonObject& o) {
    const QString id = o.value("id").toString();
    static const QRegularExpression re("^V[0-9A-F]{32}$");
    if (!re.match(id).hasMatch()) fail("bad identifier \"" + id + "\" of " + o.value("name").toString());
    if (seen_.contains(id)) fail("identifier used twice: " + id);
    seen_.insert(id);
  }

  void entities(const QJsonArray& list, int parent) {
    for (const QJsonValue& v : list) {
      const QJsonObject e = v.toObject();
      checkId(e);
      const int id = newObject(cMSubNature);
      exec("INSERT INTO MSUBNATURE VALUES (?, ?, ?, 'ver1.0', ?, ?, ?)",
           {id, int(cMSubNature), e.value("id").toString(), text(e, "name"), text(e, "description"), parent});
      entities(e.value("entities").toArray(), id);
    }
  }

  void nature(const QJsonObject& n) {
    checkId(n);
    const int id = newObject(cMNature);
    const QString dimension = n.value("dimension").toString(QString(14, '0'));
    exec("INSERT INTO MNATURE VALUES (?, ?, ?, 'ver1.0', ?, ?, ?)",
         {id, int(cMNature), n.value("id").toString(), text(n, "name"), text(n, "description"), dimension});
    const QJsonObject b = n.value("basic").toObject();
    checkId(b);
    const int basic = newObject(cBasicUnit);
    exec("INSERT INTO BASICUNIT VALUES (?, ?, ?, 'ver1.0', ?, ?, ?, ?, ?, ?, ?)",
         {basic, int(cBasicUnit), b.value("id").toString(), text(b, "name"), text(b, "description"),
          text(b, "designation"), text(b, "okeiIntDesignation"), code(b), id, id});
    for (const QJsonValue& v : n.value("units").toArray()) {
      const QJsonObject u = v.toObject();
      checkId(u);
      const int unit = newObject(cDerivedUnit);
      const double factor = u.value("fromBasicFactor").toDouble(1.0);
      if (factor == 0.0 && u.value("toBasicFormula").toString().isEmpty())
        fail("unit " + u.value("name").toString() + " has a zero factor and no formula");
      exec("INSERT INTO DERIVEDUNIT VALUES (?, ?, ?, 'ver1.0', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {unit, int(cDerivedUnit), u.value("id").toString(), text(u, "name"), text(u, "description"),
            text(u, "designation"), text(u, "okeiIntDesignation"), code(u), id, factor,
            u.value("fromBasicFormula").toString(), u.value("toBasicFormula").toString(), basic});
    }
    entities(n.value("entities").toArray(), id);
  }

  int lastId() const { return lastId_; }

 private:
  QSqlDatabase db_;
  int lastId_ = 0;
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
    Writer w(db);
    db.transaction();
    for (const char* sql : kSchema) w.exec(sql);
    for (int c = 0; c <= cExternalReferenceTo; ++c)
      w.exec("INSERT INTO BOLD_TYPE (BOLD_TYPE, CLASSNAME) VALUES (?, ?)", {c, QString(kClassNames[c])});
    for (const char* t : kTables) w.exec("INSERT INTO BOLD_TABLES (TABLENAME) VALUES (?)", {QString(t)});
    for (const QJsonValue& n : doc.object().value("natures").toArray()) w.nature(n.toObject());
    w.exec("INSERT INTO BOLD_ID (BOLD_ID) VALUES (?)", {w.lastId() + 1});
    if (!db.commit()) fail("cannot write " + temp + ": " + db.lastError().text());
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

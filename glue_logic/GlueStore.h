#pragma once
// The glue editor's reads and writes on the catalogue tables. The editor has
// no object system: what it writes must look to Materials like objects its
// mapper stored (class row, register row, a number from the shared counter,
// the class's type number from BOLD_TYPE). Every value is bound; every
// composite write runs in one transaction, in its row order.
//
// An assembly's member rows are told by their place: the first two (lowest
// BOLD_ID) are the glued members, the last the glue.
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/base/Error.h"

namespace glue {

class GlueError : public veltrano::Error {
 public:
  using veltrano::Error::Error;
};

// A row of the material trees: groups and materials together.
struct TreeRow {
  qint64 id = 0;
  QString name;
  qint64 partOf = -1;
  bool isGroup = false;
};

// A glue found for a pair, and a material's details.
struct Material {
  qint64 id = 0;
  QString name;
  int status = 0;
  qint64 gostMat = -1;
  QString description;
};

// A property definition (PROPDEF).
struct PropDefInfo {
  QString name;
  qint64 entityRef = -1;  // MENTITYREFERENCE, -1 for none
  int propType = 0;       // 0 numeric, 1 enumeration, 2 text, 3 yes/no
};

// A joint property and its value row (numbers in the basic unit).
struct JointValue {
  qint64 property = 0;
  qint64 propDef = 0;
  qint64 valueId = 0;  // 0: the property has no value row
  int kind = 0;        // FORMATTYPE
  double origin = 0, min = 0, max = 0;
  QString text = QStringLiteral(" ");
  qint64 enumItem = -1;  // -1: none (NULL in the table; older rows may hold -1)
  qint64 context = -1;   // likewise
};

// The assembly of a triple and whether it is a denial.
struct Assignment {
  qint64 assembly = 0;
  bool denied = false;
};

class GlueStore {
 public:
  // Over an open connection; throws GlueError when it holds no catalogue.
  explicit GlueStore(QSqlDatabase db);

  QSqlDatabase database() const { return db_; }
  // The type number of a class in BOLD_TYPE; throws when it has none.
  int typeNumber(const QString& className) const;

  // The next object number (increment, then read); inside the open write
  // when there is one, else in a transaction of its own.
  qint64 takeId();
  // "V" and the 32 upper-case hex digits of a new GUID.
  static QString newObjectId();

  std::vector<TreeRow> treeRows() const;
  // PARTOF of a group, -1 for a root or an object that is no group.
  qint64 parentGroup(qint64 id) const;
  // The glues joining a and b (a may be b), in assembly order.
  std::vector<Material> gluesOf(qint64 a, qint64 b) const;
  // The first assembly of (a, b) whose glue is g.
  std::optional<Assignment> assignmentOf(qint64 a, qint64 b, qint64 g) const;
  // The last assembly of (a, b) whose glue is g: the pair's own one.
  std::optional<qint64> ownAssembly(qint64 a, qint64 b, qint64 g) const;
  QString documentName(qint64 gostMat) const;
  std::optional<Material> material(qint64 id) const;
  QString objectIdOf(qint64 material) const;
  // The names of an assembly's members other than the glue, by BOLD_ID.
  QStringList memberNames(qint64 assembly, qint64 glue) const;

  // Joint properties: the PROPERTIES rows of an assembly, in BOLD_ID order,
  // with their value rows.
  std::vector<JointValue> jointProperties(qint64 assembly) const;
  std::optional<JointValue> jointProperty(qint64 property) const;
  std::optional<PropDefInfo> propDef(qint64 id) const;
  // ITEMVALUE of an item of the definition; empty when there is none.
  QString enumItemText(qint64 item, qint64 propDef) const;
  // The items of a definition (BOLD_ID, ITEMVALUE), in BOLD_ID order.
  std::vector<std::pair<qint64, QString>> enumItems(qint64 propDef) const;
  // OBJECTID of a MENTITYREFERENCE row; empty when there is none.
  QString entityObjectId(qint64 reference) const;
  QString contextName(qint64 context) const;
  // The chooser trees: definition groups and definitions (names " " and "x"
  // left out); context groups and contexts.
  std::vector<TreeRow> definitionTree() const;
  std::vector<TreeRow> contextTree() const;

  // A new joint property with its value: the value's number is taken first,
  // then the property's. Answers the property.
  qint64 addJointProperty(qint64 assembly, const JointValue& value);
  // Rewrites the value row of the property.
  void updateJointValue(const JointValue& value);
  // The property with its value rows and register rows.
  void deleteJointProperty(qint64 property);
  // Copies properties (source property, definition) to the assembly with
  // the values they have now, in one transaction. A source gone or without
  // a value is skipped; answers the skipped sources.
  std::vector<qint64> pasteJointProperties(qint64 assembly,
                                           const std::vector<std::pair<qint64, qint64>>& sources);

  // A GlueAssembly (or a DenialAssembly) of glue g for (a, b): the assembly
  // and its register row, then a, b and g as members. Answers the assembly,
  // or 0, writing nothing, when g is already the pair's glue (not denied).
  qint64 writeAssembly(qint64 a, qint64 b, qint64 g, bool denied);
  // An assembly with its joint properties, their values and its members.
  void deleteAssembly(qint64 assembly);

 private:
  class Write;
  qint64 externalApplication();
  void registerObject(qint64 id, const QString& className);
  std::vector<std::pair<qint64, bool>> glueRows(qint64 a, qint64 b, qint64 g) const;

  QSqlDatabase db_;
  bool sqlite_ = false;
  int writes_ = 0;  // depth of the open write
  mutable QHash<QString, int> types_;
};

}  // namespace glue

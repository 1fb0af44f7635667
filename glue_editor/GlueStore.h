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

  // A GlueAssembly (or a DenialAssembly) of glue g for (a, b): the assembly
  // and its register row, then a, b and g as members. Answers the assembly.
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

#pragma once
// Brings catalogue databases written by earlier versions (structure 11.0 and
// 11.1) to the current structure 12.0, before the object system opens them.
#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "platform/base/Error.h"

namespace model {

class DatabaseUpgradeError : public veltrano::Error {
 public:
  using veltrano::Error::Error;
};

struct StructureVersion {
  int num = 0;
  int subNum = 0;
  bool operator==(const StructureVersion&) const = default;
};

constexpr StructureVersion CurrentStructureVersion{12, 0};

// Upgrades a version-11 database in one transaction: on any failure the
// database is left as it was and DatabaseUpgradeError says which statement
// failed. On success the version record reads 12.0, so the next start finds
// nothing to do. Databases of other versions are left untouched, and so is a
// database without the object layer's tables (a new one).
void UpgradeDatabaseStructure(QSqlDatabase& db, int databaseKind);

// The unique index of the property links (one per object and property
// definition), so no two programs store two values of one property. Made
// where missing; a catalogue already holding such a double, or one that
// cannot be written, opens without it (the trace says why) and gets it at a
// later start. Never throws.
void EnsureUniqueKeys(QSqlDatabase& db);

// The structure version recorded in VERSION, or nothing when the table is
// missing or holds no row.
std::optional<StructureVersion> ReadStructureVersion(QSqlDatabase& db);

// The number the next index gets ("IDX_<n>"); one counter for the process.
int NextIndexNumberForTests();

}  // namespace model

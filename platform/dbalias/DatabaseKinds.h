#pragma once
// Kinds of database server and the alias names built from them.
#include <QString>
#include <array>

namespace dbalias {

enum DatabaseKind : int {
  dkUnknown = 0,
  dkAccess = 1,
  dkInterBase = 2,
  dkSQLServer = 3,
  dkOracle = 4,
  dkDB2 = 5,
  dkInformix = 6,
  dkSyBase = 7,
};
constexpr int DatabaseKindCount = 8;

// Indexed by kind; callers other than BuildAliasName keep the kind in 0..7.
extern const std::array<QString, DatabaseKindCount> DatabaseKindNames;
extern const std::array<QString, DatabaseKindCount> DatabaseKindExtensions;

// Base name followed by the kind's name; a kind outside 0..7 counts as 0.
QString BuildAliasName(const QString& baseName, int kind);

}  // namespace dbalias

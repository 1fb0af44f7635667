#include "platform/dbalias/DatabaseKinds.h"

namespace dbalias {

const std::array<QString, DatabaseKindCount> DatabaseKindNames = {
    "Unknown", "Access", "InterBase", "SQLServer", "Oracle", "DB2", "Informix", "SyBase"};

const std::array<QString, DatabaseKindCount> DatabaseKindExtensions = {"?", "mdb", "gdb", "mdf",
                                                                       "*", "*",   "*",   "*"};

QString BuildAliasName(const QString& baseName, int kind) {
  if (static_cast<unsigned>(kind) >= static_cast<unsigned>(DatabaseKindCount)) kind = dkUnknown;
  return baseName + DatabaseKindNames[kind];
}

}  // namespace dbalias

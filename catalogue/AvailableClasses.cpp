/*
 * Keeps the accepted class ids in a function-local static built on first use; a reference handed
 * out earlier sees each later replacement.
 */
#include "catalogue/AvailableClasses.h"

namespace catalogue {
namespace {
QStringList& classes() {
  static QStringList list;
  return list;
}
}  // namespace

const QStringList& AvailableClasses() { return classes(); }
void SetAvailableClasses(const QStringList& classIds) { classes() = classIds; }
bool IsClassAvailable(const QString& classId) {
  return classes().isEmpty() || classes().contains(classId, Qt::CaseInsensitive);
}

}  // namespace catalogue

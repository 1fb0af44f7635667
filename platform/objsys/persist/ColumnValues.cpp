/*
 * Brings column values and object values into one form, in which a link is its target's number and
 * a missing link an invalid QVariant. What fromColumn() read and what memoryValue() finds in the
 * object can then be compared by sameColumn().
 */
#include "platform/objsys/persist/ColumnValues.h"

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Internal.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace bo::mapping {

bool sameColumn(const QVariant& a, const QVariant& b, const MemberInfo& m) {
  // Two missing links are equal, a missing and a present one are not. Numbers are compared as
  // 64-bit integers, so the variants' own types don't matter.
  if (m.isRole()) return a.isValid() == b.isValid() && (!a.isValid() || a.toLongLong() == b.toLongLong());
  return sameValue(a, b, m.valueType);
}

QVariant memoryValue(BusinessObject* o, const MemberInfo& m) {
  if (!m.isRole()) return o->value(m.index);
  BusinessObject* t = o->single(m.index);
  if (!t || t->isDeleted()) return QVariant();
  return QVariant(t->id());  // a new target's temporary number never equals a read one
}

QVariant fromColumn(const QVariant& v, const MemberInfo& m) {
  if (m.isRole()) {
    // NULL, 0 and negative numbers all come back as no link.
    const qint64 id = v.isNull() ? -1 : v.toLongLong();
    return id > 0 ? QVariant(id) : QVariant();
  }
  return convertValue(v.isNull() ? QVariant() : v, m);
}

void failNotANumber(const QString& table, qint64 id, const MemberInfo& m, const QVariant& v) {
  // Column and value go into one arg() call, so a "%3" inside the stored text is not taken for a
  // place marker.
  throw PersistError(QStringLiteral("Table %1, object %2: column %3 holds \"%4\", not a number")
                         .arg(table)
                         .arg(id)
                         .arg(m.column.toUpper(), v.toString().left(80)));
}

}  // namespace bo::mapping

#pragma once
// How a member's value goes into a column and comes back: the form bound,
// the form read, and when two column values are the same.
#include <QSqlQuery>
#include <QVariant>

#include "platform/objsys/Meta.h"
#include "platform/objsys/ValueTypes.h"

namespace bo {
class BusinessObject;
}

namespace bo::mapping {

inline QVariant defaultValue(const MemberInfo& m) { return defaultValueOf(m.valueType); }
inline QVariant nullOf(const MemberInfo& m) { return sqlNullOf(m.valueType); }

// A held value SQL takes as it is (toSqlValue would return it unchanged).
inline bool boundAsHeld(const QVariant& v, ValueType type) {
  switch (type) {
    case ValueType::Integer:
    case ValueType::Float:
      return true;
    case ValueType::String:
      return v.userType() == QMetaType::QString && !static_cast<const QString*>(v.constData())->isNull();
    default:
      return false;
  }
}

// Binds an attribute's value, in memory form, as SQL takes it; `unset`
// when it has none.
inline void bindAttribute(QSqlQuery& q, const QString& name, const QVariant& v, const MemberInfo& m,
                          const QVariant& unset) {
  if (!v.isValid())
    q.bindValue(name, unset);
  else if (boundAsHeld(v, m.valueType))
    q.bindValue(name, v);
  else
    q.bindValue(name, toSqlValue(v, m.valueType));
}

// A number member's column may hold a text in a database without column
// types (SQLite); one that is no number must not silently read as 0.
inline bool readsAsNumber(const QVariant& v, const MemberInfo& m) {
  if (v.metaType().id() != QMetaType::QString) return true;
  if (m.valueType != ValueType::Integer && m.valueType != ValueType::Float) return true;
  bool ok = false;
  if (m.valueType == ValueType::Integer)
    v.toInt(&ok);
  else
    v.toDouble(&ok);
  return ok;
}

// A number column as read: drivers hand most as qlonglong, read in place.
inline qint64 readNumber(const QVariant& v) {
  if (v.metaType().id() == QMetaType::LongLong) return *static_cast<const qlonglong*>(v.constData());
  return v.isNull() ? -1 : v.toLongLong();
}

// Two values of a member's column in memory form (links as numbers).
bool sameColumn(const QVariant& a, const QVariant& b, const MemberInfo& m);

// What memory holds of a stored member in memory form (links as the
// target's number).
QVariant memoryValue(BusinessObject* o, const MemberInfo& m);

// A column as read, in memory form (links as the target's number).
QVariant fromColumn(const QVariant& v, const MemberInfo& m);

// The error for a number column holding a text that is no number.
[[noreturn]] void failNotANumber(const QString& table, qint64 id, const MemberInfo& m, const QVariant& v);

}  // namespace bo::mapping

#include "platform/objsys/ValueTypes.h"

#include <QByteArray>

namespace bo {
namespace {

template <class T>
bool sameAs(const QVariant& a, const QVariant& b) {
  return *static_cast<const T*>(a.constData()) == *static_cast<const T*>(b.constData());
}
bool sameGeneric(const QVariant& a, const QVariant& b) { return a == b; }

QVariant asIs(const QVariant& v) { return v; }
QVariant nothing() { return {}; }

QVariant emptyText() { return QString(QLatin1String("")); }
QVariant toText(const QVariant& v) { return v.toString(); }
// A null QString would be written as NULL: empty texts stay empty texts.
QVariant textToSql(const QVariant& v) {
  const QString s = v.toString();
  return s.isNull() ? QString(QLatin1String("")) : s;
}

QVariant zero() { return int(0); }
QVariant toInteger(const QVariant& v) { return v.toInt(); }

QVariant no() { return false; }
QVariant toBoolean(const QVariant& v) { return v.toBool(); }
QVariant booleanToSql(const QVariant& v) { return int(v.toBool()); }

QVariant zeroFloat() { return double(0); }
QVariant toFloat(const QVariant& v) { return v.toDouble(); }

QVariant emptyBytes() { return QByteArray(""); }
QVariant toBytes(const QVariant& v) { return v.toByteArray(); }
QVariant bytesToSql(const QVariant& v) {
  const QByteArray b = v.toByteArray();
  return b.isNull() ? QByteArray("") : b;
}

// In the order of ValueType.
const ValueTypeInfo kTypes[] = {
    // type, name, C++, accessor, held as, SQL, PostgreSQL, NULL bound as, start, convert, same, to SQL
    {ValueType::String, "String", "QString", "toString", QMetaType::fromType<QString>(), "VARCHAR(%1)",
     "VARCHAR(%1)", QMetaType::fromType<QString>(), &emptyText, &toText, &sameAs<QString>, &textToSql},
    {ValueType::Integer, "Integer", "int", "toInt", QMetaType::fromType<int>(), "INTEGER", "INTEGER",
     QMetaType::fromType<int>(), &zero, &toInteger, &sameAs<int>, &asIs},
    {ValueType::Boolean, "Boolean", "bool", "toBool", QMetaType::fromType<bool>(), "SMALLINT", "SMALLINT",
     QMetaType::fromType<int>(), &no, &toBoolean, &sameAs<bool>, &booleanToSql},
    {ValueType::Float, "Float", "double", "toDouble", QMetaType::fromType<double>(), "DOUBLE PRECISION",
     "DOUBLE PRECISION", QMetaType::fromType<double>(), &zeroFloat, &toFloat, &sameAs<double>, &asIs},
    {ValueType::Blob, "Blob", "QByteArray", "toByteArray", QMetaType::fromType<QByteArray>(), "BLOB", "BYTEA",
     QMetaType::fromType<QByteArray>(), &emptyBytes, &toBytes, &sameGeneric, &bytesToSql},
    // Roles: held as objects, stored as the target's number.
    {ValueType::Object, "Object", "bo::BusinessObject*", "", QMetaType(), "INTEGER", "INTEGER",
     QMetaType::fromType<int>(), &nothing, &asIs, &sameGeneric, &asIs},
};

}  // namespace

const ValueTypeInfo& valueTypeInfo(ValueType type) { return kTypes[static_cast<int>(type)]; }

std::optional<ValueType> valueTypeNamed(QStringView name) {
  if (name.isEmpty()) return ValueType::String;
  if (name == QLatin1String("Double")) return ValueType::Float;
  for (const ValueTypeInfo& t : kTypes)
    if (t.type != ValueType::Object && name == QLatin1String(t.name)) return t.type;
  return std::nullopt;
}

QString valueTypeName(ValueType type) { return QLatin1String(valueTypeInfo(type).name); }

QString sqlColumnType(ValueType type, bool postgres, int length) {
  const ValueTypeInfo& t = valueTypeInfo(type);
  const QString sql = QLatin1String(postgres ? t.pgSqlType : t.sqlType);
  return sql.contains(QLatin1String("%1")) ? sql.arg(length) : sql;
}

QVariant sqlNullOf(ValueType type) { return QVariant(valueTypeInfo(type).sqlNullType); }

}  // namespace bo

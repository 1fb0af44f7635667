#pragma once
// The value types of model attributes in one table: the name in model
// descriptions, the C++ type of generated code, how a value is held in a
// QVariant, its start value, its SQL column type per database and how it is
// bound to SQL. The framework, the mapper, the generator and the structure
// upgrade all read it, so a type is described in one place.
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <optional>

namespace bo {

enum class ValueType : unsigned char { String, Integer, Boolean, Float, Blob, Object };

struct ValueTypeInfo {
  ValueType type;
  const char* name;                                    // in model descriptions and messages
  const char* cppType;                                 // in generated code; roles are bo::BusinessObject*
  const char* toMethod;                                // QVariant's accessor for generated code ("toInt")
  QMetaType metaType;                                  // how a value is held (none for roles)
  const char* sqlType;                                 // column type; "%1" is a text's length
  const char* pgSqlType;                               // column type on PostgreSQL
  QMetaType sqlNullType;                               // the type of a NULL bound for the column
  QVariant (*defaultValue)();                          // start value of a non-null member
  QVariant (*convert)(const QVariant& value);          // a non-null value to this type
  bool (*same)(const QVariant& a, const QVariant& b);  // both held as metaType
  QVariant (*toSql)(const QVariant& value);            // as bound to SQL
};

// The row of a type.
const ValueTypeInfo& valueTypeInfo(ValueType type);
// The type named in a model description ("Double" reads as Float, no name
// as String); nothing for an unknown name or "Object".
std::optional<ValueType> valueTypeNamed(QStringView name);
QString valueTypeName(ValueType type);

// The start value of a non-null member: empty text, 0, false, 0.0, empty bytes.
inline QVariant defaultValueOf(ValueType type) { return valueTypeInfo(type).defaultValue(); }

// The column type, e.g. "VARCHAR(50)", "DOUBLE PRECISION", "BYTEA".
QString sqlColumnType(ValueType type, bool postgres, int length);
// A value as bound to SQL: texts and bytes never as NULL, booleans as 0/1.
inline QVariant toSqlValue(const QVariant& value, ValueType type) { return valueTypeInfo(type).toSql(value); }
// A NULL of the column's type, to bind.
QVariant sqlNullOf(ValueType type);

}  // namespace bo

#pragma once
// A result of OCL as the text a user reads where a value is expected (a
// designation's field, a computed caption).
#include <QString>
#include <QStringList>

#include "platform/objsys/ocl/Ocl.h"

namespace bo::ocl {

// The primitive value as text, a list's values joined by one blank; nil,
// objects and types give an empty text.
inline QString valueText(const Element& e) {
  if (e.kind == Element::Kind::Value) return e.value.toString();
  if (e.kind != Element::Kind::ValueList) return QString();
  QStringList parts;
  for (const QVariant& v : e.values) parts << v.toString();
  return parts.join(QLatin1Char(' '));
}

}  // namespace bo::ocl

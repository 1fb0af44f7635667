/*
 * Looks a class and member up in the business model and turns the member's column into a character
 * limit.
 */
#include "catalogue/TextLimits.h"

#include "model/MaterialClasses_classes.h"

namespace catalogue {

int StoredTextLength(QStringView className, QStringView member) {
  const bo::ModelInfo& model = BusinessClasses_model();
  const bo::ClassInfo* cls = model.findClass(className);
  const bo::MemberInfo* m = cls ? cls->findMember(member) : nullptr;
  // An unknown class also ends here, since it leaves m null.
  if (!m || m->valueType != bo::ValueType::String || m->column.isEmpty()) return 0;
  return m->length > 0 ? m->length : model.defaultStringLength();
}

}  // namespace catalogue

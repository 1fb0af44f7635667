/*
 * Fixed texts and the designation's source paths, the parts of the shared hooks that need no model
 * class as a template argument.
 */
#include "model/hooks/SharedHooks.h"

namespace modelhooks {

const QString& SortMarker() {
  static const QString marker = QStringLiteral("яяяяяяяяяя");
  return marker;
}

QString FieldTypeText(int type) {
  // Indexed by FieldType, so order matters: NewField's 3 gives the last text. The bound 4 below
  // must match the length.
  static const char* const kTypes[] = {"Атрибут", "Свойство", "Спец.символ", "Текст"};
  return type >= 0 && type < 4 ? QString::fromUtf8(kTypes[type]) : QString();
}

void SubscribeDesignationSources(bo::BusinessObject* instance, bo::Subscriber& subscriber) {
  // Paths start at the instance; a change in a source not listed here would not trigger a new
  // derivation.
  for (const char16_t* path :
       {u"name", u"typoSizeValue.itemValue", u"sortamentMaterial.gost_TU.name",
        u"sortamentMaterial.sortament.name", u"sortamentMaterial.sortament.gost_SORT.name",
        u"sortamentMaterial.sortament.shape.name", u"sortamentMaterial.material.name",
        u"sortamentMaterial.material.gost_Mat.name", u"propDefProperties.propValue"})
    subscriber.subscribeExpression(instance, QStringView(path));
}

}  // namespace modelhooks

#pragma once
// Joint-property definitions for the glue editor's tests, made through the
// main model's mapper on top of the glue catalogue: numeric definitions on a
// nature (Длина), on an entity under a nature (Температура эксплуатации), on
// an entity whose nature has no user line (Продолжительность испытания) and
// on none; a text, an enumeration and a yes/no definition; a context; and
// the assembly of glue g for the pair (a, b).
#include "glue_logic/tests/GlueFixture.h"

namespace gluetest {

// Identifiers of data/units/units.json.
inline const QString kLengthNature = "V6C279BD4B4B24246A12A4C1EC3D94A0D";
inline const QString kMillimetre = "V3307750B722646E4A5C22E5AE79DBFFC";
inline const QString kTemperatureNature = "VBDE8DB0C1EEB429CB2B18245200A09BB";
inline const QString kFahrenheit = "V28C92E81655A48AEBEA39422E4326CE9";
inline const QString kCelsius = "V951C5EA463DA4D87A67D342CFFF9CA1E";
inline const QString kServiceTemperature = "VD806E3F7579A46FCB7A8131DECF62DFE";
inline const QString kTestDuration = "V9BF33ED669114CF9BAFC986A3FD7A872";

struct JointIds {
  qint64 length = 0, temperature = 0, duration = 0, count = 0, text = 0, colour = 0, yesNo = 0;
  qint64 white = 0, grey = 0, context = 0, assembly = 0;
};

inline JointIds makeDefinitions(cattest::CatalogueDb& cat, glue::GlueStore& store, const Ids& ids) {
  const auto numeric = [&](const char* name, const QString& entity) {
    auto* def = cat.make<TPropDef>(name);
    def->Set_PropType(0);
    if (!entity.isEmpty()) {
      auto* ref = cat.make<TMEntityReference>();
      ref->Set_ObjectID(entity);
      def->Set_mEntityReference(ref);
    }
    return def;
  };
  auto* length = numeric("Толщина шва", kLengthNature);
  auto* temperature = numeric("Температура отверждения", kServiceTemperature);
  auto* duration = numeric("Время отверждения", kTestDuration);
  auto* count = numeric("Число слоёв", QString());
  auto* text = cat.make<TPropDef>("Примечание");
  text->Set_PropType(2);
  auto* colour = cat.make<TPropDef>("Цвет");
  colour->Set_PropType(1);
  auto* white = cat.make<TPropDefEnumItem>();
  white->Set_ItemValue("белый");
  white->Set_propDef(colour);
  auto* grey = cat.make<TPropDefEnumItem>();
  grey->Set_ItemValue("серый");
  grey->Set_propDef(colour);
  auto* yesNo = cat.make<TPropDef>("Токсичен");
  yesNo->Set_PropType(3);
  auto* context = cat.make<TContext>("При 20 °C");
  cat.commit();
  JointIds j{length->id(), temperature->id(), duration->id(), count->id(), text->id(),
             colour->id(), yesNo->id(),       white->id(),    grey->id(),  context->id()};
  j.assembly = store.writeAssembly(ids.a, ids.b, ids.g, false);
  return j;
}

// The user's lines: lengths in mm, temperatures in °F; no line for time.
inline QList<QPair<QString, QString>> userLines() {
  return {{kLengthNature, kMillimetre}, {kTemperatureNature, kFahrenheit}};
}

}  // namespace gluetest

#pragma once
// Texts as long as the windows let them be typed (the widths the model gives
// the columns) save and read back; one character more is refused by the save.
// Checked the same way on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <functional>

#include "catalogue/TextLimits.h"
#include "model/testing/CatalogueDb.h"

namespace cattest {

inline void checkTextsAtTheirColumnsWidth(CatalogueDb& c) {
  sample::buildCatalogue(*c.sys, 300);
  c.mapper->loadExtent(TMaterial::staticClassInfo());
  c.mapper->loadExtent(TPropDef::staticClassInfo());
  auto* firstDefinition = c.first<TPropDef>();
  ASSERT_NE(firstDefinition, nullptr);
  ASSERT_NE(c.first<TMaterial>(), nullptr);
  auto* firstItem = c.make<TPropDefEnumItem>();
  firstItem->Set_ItemValue(QStringLiteral("x"));
  firstItem->Set_propDef(firstDefinition);
  c.commit();
  // The same objects again after each reopen, by their numbers.
  const qint64 materialId = c.first<TMaterial>()->id(), definitionId = firstDefinition->id(),
               itemId = firstItem->id();
  auto object = [&c](qint64 id) {
    bo::BusinessObject* o = c.sys->find(id);
    return o ? o : c.mapper->load({id}).front();
  };
  auto material = [&] { return static_cast<TMaterial*>(object(materialId)); };
  auto definition = [&] { return static_cast<TPropDef*>(object(definitionId)); };
  auto item = [&] { return static_cast<TPropDefEnumItem*>(object(itemId)); };
  struct Case {
    const char* className;
    const char* member;
    int width;
    std::function<void(const QString&)> set;
    std::function<QString()> get;
  };
  const Case cases[] = {
      {"OrderedItem", "ItemValue", 80, [&](const QString& t) { item()->Set_ItemValue(t); },
       [&] { return item()->Get_ItemValue(); }},
      {"NameAbleObject", "Name", 255, [&](const QString& t) { material()->Set_Name(t); },
       [&] { return material()->Get_Name(); }},
      {"Material", "Code", 50, [&](const QString& t) { material()->Set_Code(t); },
       [&] { return material()->Get_Code(); }},
      {"PropDefAbs", "Code", 50, [&](const QString& t) { definition()->Set_Code(t); },
       [&] { return definition()->Get_Code(); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.className) + "." + k.member);
    EXPECT_EQ(catalogue::StoredTextLength(QString::fromLatin1(k.className), QString::fromLatin1(k.member)),
              k.width);
    const QString full(k.width, QChar(u'Ж'));
    k.set(full);
    ASSERT_NO_THROW(c.commit());
    c.reopen();
    EXPECT_EQ(k.get().toStdString(), full.toStdString());
    k.set(full + QChar(u'Ж'));
    EXPECT_ANY_THROW(c.commit());
    c.reopen();
    EXPECT_EQ(k.get().toStdString(), full.toStdString()) << "a refused save changed the stored text";
  }
}

}  // namespace cattest

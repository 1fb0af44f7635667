/*
 * Builds a small codification on top of the opened sample and keeps pointers to its objects for
 * the codifier's tests. Both constructors set the session before build(), which reaches the object
 * system and the mapper through it. build() makes attributes before the tables over them, and
 * groups and templates before they are joined. A test then makes codes with tableCode() and
 * typoSizeCode() and ties them to an object's group with assign(). saved() reads the database file
 * over another connection, so a change shows there only after the mapper has written it.
 */
#include "codifier/testing/CodifierCatalogue.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "codifier/CodificationCommon.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"

namespace codtest {

namespace {

// Gives null both when the expression finds nothing and when the object found is not a T.
template <class T>
T* firstOf(bo::ObjectSystem& system, QStringView ocl) {
  return dynamic_cast<T*>(bo::ocl::evaluate(system, nullptr, ocl).object);
}

// The values are created in the order of the list; an empty list leaves an attribute without
// values.
TCodificationAttribute* attribute(bo::ObjectSystem& s, TCodificationTopic* topic, const QString& name,
                                  const QStringList& values) {
  auto* a = s.create<TCodificationAttribute>();
  a->Set_Name(name);
  a->Set_Status(0);
  a->Set_codificationTopic(topic);
  for (const QString& v : values) {
    auto* item = s.create<TCodificationAttributeItem>();
    item->Set_ItemValue(v);
    item->Set_Status(0);
    item->Set_attribute(a);
  }
  return a;
}

TCodificationTable* table(bo::ObjectSystem& s, const QString& name, int size, TCodificationAttribute* a) {
  auto* t = s.create<TCodificationTable>();
  t->Set_Name(name);
  t->Set_CodeSize(size);
  t->Set_attribute(a);
  return t;
}

TCodificationGroup* group(bo::ObjectSystem& s, const QString& code, TCodificationGroup* parent) {
  auto* g = s.create<TCodificationGroup>();
  g->Set_Code(code);
  g->Set_Name(QStringLiteral("Группа ") + code);
  g->Set_Status(0);
  if (parent) g->Set_partOf(parent);
  return g;
}

// A null table leaves the item without one, which is how the typo-size item is made.
TCodificationTemplateItem* templateItem(bo::ObjectSystem& s, TCodificationTemplate* t, int num,
                                        TCodificationTable* table) {
  auto* item = s.create<TCodificationTemplateItem>();
  item->Set_num(num);
  item->Set_template(t);
  if (table) item->Set_codificationTable(table);
  return item;
}

}  // namespace

// own_ has to be opened first, because the session is taken from it.
CodifierCatalogue::CodifierCatalogue() : own_(std::in_place) {
  session_ = own_->session();
  build();
}

CodifierCatalogue::CodifierCatalogue(const catalogue::Session& session) : session_(session) { build(); }

std::vector<bo::BusinessObject*> CodifierCatalogue::all(const QString& ocl) const {
  const auto e = bo::evaluateQuery(*session_.mapper, ocl);
  return e.objects;
}

void CodifierCatalogue::build() {
  auto& s = system();
  materialTopic = firstOf<TCodificationTopic>(s, u"CodificationTopic.allInstances->select(topic=0)->first");
  profileTopic = firstOf<TCodificationTopic>(s, u"CodificationTopic.allInstances->select(topic=1)->first");
  EXPECT_TRUE(materialTopic && profileTopic) << "the data module makes the topics";
  sections = materialTopic->GetGroupingAttribute();
  // Made in reverse alphabetical order, so a sorted list of sections differs from one in order of
  // creation.
  for (const char* name : {"Раздел Б", "Раздел А"}) {
    auto* item = s.create<TCodificationAttributeItem>();
    item->Set_ItemValue(QString::fromUtf8(name));
    item->Set_Status(0);
    item->Set_attribute(sections);
  }
  supply = attribute(
      s, materialTopic, QStringLiteral("Состояние поставки"),
      {QStringLiteral("Холоднотянутый"), QStringLiteral("Горячекатаный"), QStringLiteral("Калиброванный")});
  plain = attribute(s, profileTopic, QStringLiteral("Без значений"), {});
  // Called for its effect: the attribute was created with no values, and this gives it the hidden
  // one.
  plain->GetHiddenItem();
  grades = table(s, QStringLiteral("Марки"), 3, supply);
  profiles = table(s, QStringLiteral("Профили"), 2, plain);

  g01 = group(s, QStringLiteral("01"), nullptr);
  g02 = group(s, QStringLiteral("02"), nullptr);
  g001 = group(s, QStringLiteral("001"), g01);
  g002 = group(s, QStringLiteral("002"), g01);
  profileTemplate = s.create<TCodificationTemplate>();
  profileTemplate->Set_Name(QStringLiteral("Профиль и типоразмер"));
  // The numbers set the order of the parts in a full code: the profile table's code at 0, then the
  // typo-size code at 1.
  profileItem = templateItem(s, profileTemplate, 0, profiles);
  sizeItem = templateItem(s, profileTemplate, 1, nullptr);
  // Only 01 gets the template; 001 and 002 have none of their own and take it from their parent.
  g01->Set_template(profileTemplate);
  gradeTemplate = s.create<TCodificationTemplate>();
  gradeTemplate->Set_Name(QStringLiteral("Марка"));
  gradeItem = templateItem(s, gradeTemplate, 0, grades);

  const auto materials = all(QStringLiteral("Material.allInstances"));
  material = materials.empty() ? nullptr : static_cast<TMaterial*>(materials.front());
  for (auto* o : all(QStringLiteral("SortamentEx.allInstances"))) {
    auto* ex = static_cast<TSortamentEx*>(o);
    auto* link = ex->Get_sortamentMaterial();
    // Each link of the chain is checked here because typoSizeCode() and the tests follow it down
    // to the shape without checking.
    if (ex->Get_typoSizeValue() && link && link->Get_sortament() && link->Get_sortament()->Get_shape()) {
      instance = ex;
      break;
    }
  }
  EXPECT_TRUE(material && instance) << "the sample has materials and sized instances";
}

// The text must match exactly. A missing value fails the running test and gives null.
TCodificationAttributeItem* CodifierCatalogue::value(TCodificationAttribute* attribute,
                                                     const QString& itemValue) const {
  for (auto* i : attribute->Get_items()) {
    auto* item = static_cast<TCodificationAttributeItem*>(i);
    if (item->Get_ItemValue() == itemValue) return item;
  }
  ADD_FAILURE() << "no value " << itemValue.toStdString();
  return nullptr;
}

TCodificationCode* CodifierCatalogue::tableCode(TCodificationTable* table, TNameAbleObject* object,
                                                TCodificationAttributeItem* value, const QString& code,
                                                TCodificationAttributeItem* section) {
  auto* c = codifier::MakeObjectTableCode(table, object, value);
  c->Set_Code(code);
  auto* grouping = table->Get_attribute()->Get_codificationTopic()->GetGroupingAttribute();
  // Without a section the code goes to the hidden item of the topic's grouping attribute. An
  // existing code gets its text and section overwritten as well.
  c->Set_groupingItem(section ? section : grouping->GetHiddenItem());
  return c;
}

// The code belongs to the typo-size value, not to the instance: an instance sharing that value
// object shares the code, and a second call changes the text of the same code.
TCodificationTSV* CodifierCatalogue::typoSizeCode(TSortamentEx* on, const QString& code) {
  auto* tsv = on->Get_typoSizeValue();
  auto* c = tsv->Get_codificationTSV();
  if (!c) {
    c = system().create<TCodificationTSV>();
    c->Set_typoSizeValue(tsv);
  }
  c->Set_Code(code);
  return c;
}

void CodifierCatalogue::assign(
    TNameAbleObject* object, TCodificationGroup* group,
    const std::vector<std::pair<TCodificationTemplateItem*, TCodificationAbsCode*>>& codes) {
  auto groups = object->Get_codificationGroup();
  groups.Add(group);
  // Adding the group makes the link object that holds the codes, so the group comes first. The
  // link is found at the group's own index, wherever Add put it.
  auto* link = object->Get_CodificationObject().GetItem(groups.IndexOf(group));
  for (const auto& [item, code] : codes) {
    auto list = link->Get_codificationCode();
    list.Add(code);
    // The same step one level down: the link between object and code, at the code's index, records
    // which template item the code fills.
    static_cast<TCodificationObjectCode*>(link->Get_CodificationObjectCode().GetItem(list.IndexOf(code)))
        ->Set_templateItem(item);
  }
}

QVariant CodifierCatalogue::saved(const QString& sql) const {
  const QString name = QStringLiteral("codtest-saved");
  // The block ends the query and the connection object before removeDatabase(), since Qt warns
  // about a connection still in use when it is removed.
  QVariant result;
  {
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(databaseFile());
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    // With no row the result stays an invalid QVariant, which toInt() turns into 0.
    if (q.next()) result = q.value(0);
  }
  QSqlDatabase::removeDatabase(name);
  return result;
}

}  // namespace codtest

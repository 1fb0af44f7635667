#pragma once
// Searches in a fresh session, where nothing of the catalogue is loaded,
// checked against the same search evaluated in memory over everything
// loaded; the same on SQLite and PostgreSQL. The catalogue is the shipped
// sample with the searches' extra values, one value held by a group and an
// enumeration value without an item.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <memory>
#include <set>

#include "catalogue/PropertyValues.h"
#include "catalogue/SearchCondition.h"
#include "catalogue/testing/SearchCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace cattest {

// A session of its own over `db`, as a new run of the program opens it.
struct FreshSession {
  FreshSession(const bo::ModelInfo& model, QSqlDatabase db) : system(model), mapper(system, db) {
    mapper.open(bo::PersistenceMapper::OpenMode::ReadOnly);
  }
  bo::ObjectSystem system;
  bo::PersistenceMapper mapper;
};

// Copies every table the model's schema has from one database into
// another that has the schema made and nothing else.
inline void copyTables(const QSqlDatabase& from, QSqlDatabase& to) {
  ASSERT_TRUE(to.transaction()) << to.lastError().text().toStdString();
  const QStringList target = to.tables();
  for (const QString& table : from.tables()) {
    QString same;
    for (const QString& t : target)
      if (t.compare(table, Qt::CaseInsensitive) == 0) same = t;
    if (same.isEmpty()) continue;
    const QSqlRecord into = to.record(same);
    const QSqlRecord columns = from.record(table);
    QStringList names, marks;
    std::vector<QMetaType> types;
    for (int i = 0; i < columns.count(); ++i) {
      const int at = into.indexOf(columns.fieldName(i));
      if (at < 0) continue;
      names << columns.fieldName(i);
      marks << "?";
      types.push_back(into.field(at).metaType());
    }
    QSqlQuery clear(to);
    ASSERT_TRUE(clear.exec("DELETE FROM " + same)) << clear.lastError().text().toStdString();
    QSqlQuery read(from), write(to);
    read.setForwardOnly(true);
    ASSERT_TRUE(read.exec("SELECT " + names.join(',') + " FROM " + table))
        << read.lastError().text().toStdString();
    ASSERT_TRUE(
        write.prepare("INSERT INTO " + same + " (" + names.join(',') + ") VALUES (" + marks.join(',') + ")"))
        << write.lastError().text().toStdString();
    while (read.next()) {
      for (int i = 0; i < int(names.size()); ++i) {
        QVariant v = read.value(i);
        if (!v.isNull() && v.metaType() != types[size_t(i)] && types[size_t(i)].isValid())
          v.convert(types[size_t(i)]);
        write.bindValue(i, v);
      }
      ASSERT_TRUE(write.exec()) << table.toStdString() << ": " << write.lastError().text().toStdString();
    }
  }
  ASSERT_TRUE(to.commit()) << to.lastError().text().toStdString();
}

class FreshSearchTest : public SearchCatalogueTest {
 protected:
  void SetUp() override {
    SearchCatalogueTest::SetUp();
    // The steels' group holds a hardness no material has: every steel
    // inherits it.
    catalogue::TPropValueRec rec;
    rec.ValueKind = 1;
    rec.Nominal = 400;
    rec.Factor = 1;
    catalogue::SetPropertyValue(group(QString::fromUtf8("Стали")), propDef("HB"), QString(), rec);
    // No item differs from every text: the database must not lose it.
    rec = {};
    rec.ValueKind = 5;
    setValue("Сталь 45", propDef("WELD"), rec);
    material(QString::fromUtf8("40Х"))->Set_Description(QString::fromUtf8("Для валов и осей").toUtf8());
    mapper().UpdateDatabase();
  }

  using Fill = std::function<void(catalogue::TSearchCondition&)>;
  struct Case {
    const char* label;
    std::vector<std::pair<int, Fill>> conditions;  // kind, fill
    bool empty = false;                            // nothing is to be found
  };

  Fill text(int op, const char* value) {
    return [=](catalogue::TSearchCondition& c) {
      c.Operator = op;
      c.Text = QString::fromUtf8(value);
    };
  }
  Fill number(const char* code, int op, double value, bool whole) {
    return [=, this](catalogue::TSearchCondition& c) {
      c.PropDef = propDef(code);
      c.Operator = op;
      c.Number = value;
      c.WholeRange = whole;
    };
  }
  Fill prop(const char* code, int op, const char* value) {
    return [=, this](catalogue::TSearchCondition& c) {
      c.PropDef = propDef(code);
      c.Operator = op;
      c.Text = QString::fromUtf8(value);
    };
  }

  std::vector<Case> cases() {
    using namespace catalogue;
    return {
        {"name contains 40Х", {{ckName, text(toContains, "40Х")}}},
        {"name contains, groups too", {{ckName, text(toContains, "Стал")}}},
        {"name contains in another case", {{ckName, text(toContains, "сталь")}}, true},
        {"name LIKE in lower case", {{ckName, text(toSqlLike, "%х%")}}},
        {"name full match in lower case", {{ckName, text(toFullMatch, "сталь 20")}}},
        {"name begins with", {{ckName, text(toBeginsWith, "ст")}}},
        {"inherited from the group only", {{ckProperty, number("HB", 5, 400, true)}}},
        {"own and inherited, partial", {{ckProperty, number("HB", 5, 200, false)}}},
        {"own only", {{ckProperty, number("HB", 3, 150, true)}}},
        {"not equal, partial", {{ckProperty, number("HB", 1, 241, false)}}},
        {"enumeration equal", {{ckProperty, prop("WELD", 0, "ограниченно")}}},
        {"enumeration not equal", {{ckProperty, prop("WELD", 1, "ограниченно")}}},
        {"enumeration ordered (in memory on the holders)", {{ckProperty, prop("WELD", 2, "а")}}},
        {"boolean yes", {{ckProperty, prop("MAGN", 0, "Да")}}},
        {"boolean no", {{ckProperty, prop("MAGN", 0, "Нет")}}},
        {"text value contains", {{ckProperty, prop("NOTE", 2, "(улучш")}}},
        {"text value with a quote, LIKE", {{ckProperty, prop("NOTE", -1, "o'hara%")}}},
        {"description (in memory)", {{ckDescription, text(toContains, "валов")}}},
        {"name and inherited value",
         {{ckName, text(toBeginsWith, "сталь")}, {ckProperty, number("HB", 5, 400, true)}}},
        {"inherited value and a description",
         {{ckProperty, number("HB", 5, 400, true)}, {ckDescription, text(toContains, "")}}},
    };
  }

  static void fill(catalogue::TSearchConditionList& search, const Case& c) {
    search.ResultKind = catalogue::srMaterials;
    search.SearchedKind = catalogue::skMaterials;
    for (const auto& [kind, f] : c.conditions) f(*search.AddCondition(kind));
  }

  // What the search finds evaluated in memory over everything loaded.
  std::set<QString> truth(const Case& c) {
    mapper().loadAll();
    catalogue::TSearchConditionList search;
    fill(search, c);
    const QString tests = search.JoinedExpression("and(%1)");
    const bo::ocl::Element e = bo::ocl::evaluate(
        system(), nullptr, "MaterialGroup.allInstances->union(Material.allInstances)->select(" + tests + ")");
    return names(e.objects);
  }

  // Every number the sample stores, a defined size of an instance or a
  // number value of a material, searched by "=" in a fresh session over
  // `db` finds its holder. Answers what was missed.
  QStringList missedByEquals(const QSqlDatabase& db) {
    using namespace catalogue;
    mapper().loadAll();
    struct Stored {
      int kind;
      QString name;  // the size's code or name, the property's ObjectID
      double number;
      bool whole;
      std::set<QString> holders;
    };
    std::vector<Stored> stored;
    auto read = [this](bo::BusinessObject* o, const char* text) {
      return bo::ocl::evaluate(system(), o, QString::fromUtf8(text));
    };
    for (bo::BusinessObject* o : read(nullptr, "DefinedSizeValue.allInstances").objects) {
      const QString code = read(o, "definedSizeDef.code").value.toString();
      stored.push_back(
          {ckDefinedSize, code.isEmpty() ? read(o, "definedSizeDef.name").value.toString() : code,
           read(o, "bu_min").value.toDouble(), false, names(read(o, "typoSizeValue.sortamentEx").objects)});
    }
    for (bo::BusinessObject* o : read(nullptr, "PropValue.allInstances->select(propType=0)").objects) {
      const std::vector<bo::BusinessObject*> holder =
          read(o, "properties.propHavingObject->select(oclIsTypeOf(Material))").objects;
      if (holder.empty()) continue;
      const double low = read(o, "bu_min").value.toDouble();
      stored.push_back({ckProperty, read(o, "properties.propDef.objectID").value.toString(), low,
                        low == read(o, "bu_max").value.toDouble(), names(holder)});
    }
    EXPECT_GT(stored.size(), 100u);
    FreshSession fresh(system().model(), db);
    QStringList missed;
    for (const Stored& s : stored) {
      TSearchConditionList search;
      search.ResultKind = s.kind == ckDefinedSize ? srSortamentEx : srMaterials;
      search.SearchedKind = skMaterials;
      TSearchCondition* c = search.AddCondition(s.kind);
      c->Operator = 0;
      c->Number = s.number;
      c->WholeRange = s.whole;
      if (s.kind == ckDefinedSize) {
        c->Text = s.name;
      } else {
        bo::ocl::Variables vars;
        vars.set("varV", bo::ocl::Element::fromValue(s.name));
        c->PropDef = static_cast<TPropDef*>(
            bo::evaluateQuery(fresh.mapper, u"PropDef.allInstances->select(objectID=varV)", &vars)
                .objects.at(0));
      }
      const std::set<QString> found = names(RunSearch(fresh.system, search));
      for (const QString& holder : s.holders)
        if (!found.count(holder))
          missed << QStringLiteral("%1 = %2: %3").arg(s.name).arg(s.number, 0, 'g', 17).arg(holder);
    }
    return missed;
  }

  // Each case in a fresh session over `db` finds what memory finds.
  void checkFreshSessions(const QSqlDatabase& db) {
    for (const Case& c : cases()) {
      const std::set<QString> expected = truth(c);
      EXPECT_EQ(expected.empty(), c.empty) << c.label;
      FreshSession fresh(system().model(), db);
      // The definitions the conditions name, from the fresh session.
      catalogue::TSearchConditionList search;
      fill(search, c);
      for (int i = 0; i < search.Count(); ++i)
        if (TPropDef* def = search.GetItem(i)->PropDef) {
          bo::ocl::Variables vars;
          vars.set("varV", bo::ocl::Element::fromValue(def->Get_ObjectID()));
          search.GetItem(i)->PropDef = static_cast<TPropDef*>(
              bo::evaluateQuery(fresh.mapper, u"PropDef.allInstances->select(objectID=varV)", &vars)
                  .objects.at(0));
        }
      const std::set<QString> found = names(catalogue::RunSearch(fresh.system, search));
      EXPECT_EQ(found, expected) << c.label;
    }
  }
};

}  // namespace cattest

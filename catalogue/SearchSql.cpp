#include "catalogue/SearchSql.h"

#include "catalogue/SearchCondition.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/Meta.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace catalogue {

namespace {

using bo::ClassInfo;
using bo::MemberInfo;
using bo::NotTranslatable;

struct Column {
  QString sql;  // upper-case column name
  const MemberInfo* member = nullptr;
};

// A stored single-valued member with a column in every table of the class.
Column columnOf(const bo::PersistenceMapper& mapper, const ClassInfo& cls, const char* name) {
  const MemberInfo* m = cls.findMember(QString::fromLatin1(name));
  if (!m || m->storage != bo::Storage::Stored || m->column.isEmpty() || m->isMulti())
    throw NotTranslatable(QStringLiteral("%1.%2 has no column").arg(cls.name, QLatin1String(name)));
  bool any = false;
  for (const ClassInfo* c : cls.concreteClasses()) {
    const bo::TableMap* t = mapper.tableOf(*c);
    if (!t) continue;
    any = true;
    bool present = false;
    for (size_t i = 0; i < t->columns.size(); ++i)
      if (t->columns[i] == m) present = t->present[i];
    if (!present) throw NotTranslatable(QStringLiteral("%1 lacks %2").arg(t->table, m->column));
  }
  if (!any) throw NotTranslatable(QStringLiteral("%1 has no table").arg(cls.name));
  return {m->column.toUpper(), m};
}

// The one table of a class.
QString tableOf(const bo::PersistenceMapper& mapper, const ClassInfo& cls) {
  const bo::TableMap* only = nullptr;
  for (const ClassInfo* c : cls.concreteClasses())
    if (const bo::TableMap* t = mapper.tableOf(*c)) {
      if (only) throw NotTranslatable(QStringLiteral("%1 has several tables").arg(cls.name));
      only = t;
    }
  if (!only) throw NotTranslatable(QStringLiteral("%1 has no table").arg(cls.name));
  return only->table;
}

// The column as memory reads it: NULL of a member that cannot be null is empty or 0.
QString valueOf(const QString& qualified, const MemberInfo& m) {
  if (m.nullable) return qualified;
  return QStringLiteral("COALESCE(%1,%2)")
      .arg(qualified, m.valueType == bo::ValueType::String ? QStringLiteral("''") : QStringLiteral("0"));
}

class Builder {
 public:
  Builder(const bo::PersistenceMapper& mapper, const TSearchCondition& c) : mapper_(mapper), c_(c) {}

  QString bind(const QVariant& v) {
    values << v;
    return QStringLiteral("?");
  }

  // GetTextMatch in SQL on a text expression.
  QString textMatch(const QString& text, const MemberInfo& m) {
    if (m.valueType != bo::ValueType::String) throw NotTranslatable(QStringLiteral("no text column"));
    const QString value = valueOf(text, m);
    const bool postgres = mapper_.dialect().postgres;
    const bool folds = mapper_.dialect().foldsCyrillic;
    switch (c_.Operator) {
      case toContains:
        // The typed text anywhere, case counting, as the escaped expression matches it.
        return postgres ? QStringLiteral("STRPOS(%1,%2) > 0").arg(value, bind(c_.Text))
                        : QStringLiteral("INSTR(%1,%2) > 0").arg(value, bind(c_.Text));
      case toSqlLike:
        // A pattern without letters needs no folding of every row.
        if (c_.Text.toUpper() == c_.Text.toLower())
          return QStringLiteral("%1 LIKE %2 ESCAPE '\\'")
              .arg(value, bind(QString(c_.Text).replace('\\', "\\\\")));
        if (!folds) break;
        return bo::likeIgnoringCase(mapper_, value, bind(c_.Text));
      case toFullMatch:
        if (!folds) break;
        return QStringLiteral("UPPER(%1) = %2").arg(value, bind(c_.Text.toUpper()));
      case toBeginsWith: {
        if (!folds) break;
        const QString prefix = QStringLiteral("UPPER(SUBSTR(%1,1,%2))").arg(value).arg(c_.Text.size());
        return QStringLiteral("%1 = %2").arg(prefix, bind(c_.Text.toUpper()));
      }
      default:
        break;
    }
    throw NotTranslatable(QStringLiteral("the server does not fold case as the program does"));
  }

  // The test of a property value row `v` (with its definition `d` and
  // enumeration item `e`), as the condition's value test reads it.
  QString valueTest(int propType, const ClassInfo& value, const ClassInfo& item) {
    const QString type = QStringLiteral("COALESCE(d.%1,0) = %2")
                             .arg(columnOf(mapper_, TPropDef::staticClassInfo(), "PropType").sql)
                             .arg(propType);
    auto number = [&](const char* name) {
      const Column c = columnOf(mapper_, value, name);
      return valueOf(QStringLiteral("v.") + c.sql, *c.member);
    };
    switch (propType) {
      case 0: {
        const std::optional<TSearchCondition::NumberBounds> n = c_.GetNumberBounds();
        if (!n) throw NotTranslatable(QStringLiteral("no number test"));
        QString form = NumberForm(c_.Operator, n->column);
        // The forms hold bu_min/bu_max, %1 and %2 (the bounds, bound in the
        // order they appear); and/or keep their precedence.
        form.replace(QLatin1String(")and("), QLatin1String(") AND ("))
            .replace(QLatin1String(")or("), QLatin1String(") OR ("))
            .replace(QLatin1String("bu_min"), number("BU_Min"))
            .replace(QLatin1String("bu_max"), number("BU_Max"));
        for (qsizetype at = form.indexOf(QLatin1Char('%')); at >= 0;
             at = form.indexOf(QLatin1Char('%'), at)) {
          values << (form.at(at + 1) == QLatin1Char('1') ? n->low : n->high);
          form.replace(at, 2, QStringLiteral("?"));
        }
        return type + QStringLiteral(" AND (") + form + QStringLiteral(")");
      }
      case 1: {
        const Column itemValue = columnOf(mapper_, item, "ItemValue");
        if (c_.Operator == 0)
          return type + QStringLiteral(" AND e.%1 = %2").arg(itemValue.sql, bind(c_.Text));
        // No item or no text differs from every text, as in memory.
        if (c_.Operator == 1)
          return type + QStringLiteral(" AND (e.%1 IS NULL OR e.%1 <> %2)").arg(itemValue.sql, bind(c_.Text));
        throw NotTranslatable(QStringLiteral("text order depends on the collation"));
      }
      case 3:
        return type + QStringLiteral(" AND %1 %2 0")
                          .arg(number("BU_Origin"), c_.GetBooleanTest().contains(QLatin1String("<>"))
                                                        ? QStringLiteral("<>")
                                                        : QStringLiteral("="));
      default: {
        const Column text = columnOf(mapper_, value, "TextValue");
        return type + QStringLiteral(" AND ") + textMatch(QStringLiteral("v.") + text.sql, *text.member);
      }
    }
  }

  // Ids of the objects holding a value of the condition's definition that
  // passes `test` (any value without one).
  QString holders(bool withTest) {
    const ClassInfo& links = TProperties::staticClassInfo();
    const ClassInfo& value = TPropValue::staticClassInfo();
    const ClassInfo& def = TPropDef::staticClassInfo();
    const ClassInfo& item = TPropDefEnumItem::staticClassInfo();
    const QString test = withTest ? valueTest(c_.PropDef->Get_PropType(), value, item) : QString();
    const QString linkDef = columnOf(mapper_, links, "propDef").sql;
    const QString owner = columnOf(mapper_, links, "propHavingObject").sql;
    const QString valueLink = columnOf(mapper_, value, "properties").sql;
    const QString enumLink = columnOf(mapper_, value, "enumItem").sql;
    QString sql =
        QStringLiteral("SELECT p.%1 FROM %2 p JOIN %3 d ON d.BOLD_ID = p.%4 JOIN %5 v ON v.%6 = p.BOLD_ID")
            .arg(owner, tableOf(mapper_, links), tableOf(mapper_, def), linkDef, tableOf(mapper_, value),
                 valueLink);
    if (test.contains(QLatin1String("e.")))
      sql += QStringLiteral(" LEFT JOIN %1 e ON e.BOLD_ID = v.%2").arg(tableOf(mapper_, item), enumLink);
    // The definition is bound before the test's own values.
    QVariantList own;
    own.swap(values);
    sql += QStringLiteral(" WHERE d.%1 = %2")
               .arg(columnOf(mapper_, def, "ObjectID").sql, bind(c_.PropDef->Get_ObjectID()));
    values += own;
    if (withTest) sql += QStringLiteral(" AND (%1)").arg(test);
    return sql;
  }

  // The candidates holding such a value themselves or through a group above.
  SqlTest property(const ClassInfo& candidates, const ClassInfo* groups, bool withTest, const QString& name) {
    if (!c_.PropDef) throw NotTranslatable(QStringLiteral("an external property"));
    if (!candidates.isA(TAbsTreeElement::staticClassInfo()) || !groups)
      throw NotTranslatable(QStringLiteral("values inherited along another path"));
    const QString parent = columnOf(mapper_, candidates, "partOf").sql;
    const QString groupParent = columnOf(mapper_, *groups, "partOf").sql;
    values.clear();
    const QString held = holders(withTest);
    const QVariantList heldValues = values;
    // The holders and every group below one: UNION also ends a cycle.
    SqlTest out;
    out.table = QStringLiteral("%1(id) AS (%2 UNION SELECT g.BOLD_ID FROM %3 g JOIN %1 ON g.%4 = %1.id)")
                    .arg(name, held, tableOf(mapper_, *groups), groupParent);
    out.tableValues = heldValues;
    out.where =
        QStringLiteral("(BOLD_ID IN (SELECT id FROM %1) OR %2 IN (SELECT id FROM %1))").arg(name, parent);
    return out;
  }

  QVariantList values;

 private:
  const bo::PersistenceMapper& mapper_;
  const TSearchCondition& c_;
};

}  // namespace

ConditionSqlForms ConditionSql(const bo::PersistenceMapper& mapper, const TSearchCondition& condition,
                               const bo::ClassInfo& candidates, const bo::ClassInfo* groups,
                               const QString& name) {
  ConditionSqlForms out;
  Builder b(mapper, condition);
  auto onColumn = [&](const char* name) {
    const Column c = columnOf(mapper, candidates, name);
    SqlTest t;
    t.where = b.textMatch(c.sql, *c.member);
    t.values = b.values;
    return t;
  };
  try {
    switch (condition.Kind) {
      case ckName:
        out.exact = onColumn("Name");
        break;
      case ckCode:
        out.exact = onColumn("Code");
        break;
      case ckDesignation:
        out.exact = onColumn("Designation");
        break;
      case ckProperty:
        out.exact = b.property(candidates, groups, true, name);
        break;
      default:
        // Descriptions are stored as bytes, defined sizes behind two links.
        throw NotTranslatable(QStringLiteral("no SQL form"));
    }
  } catch (const NotTranslatable&) {
    out.exact.reset();
    if (condition.Kind == ckProperty) try {
        Builder weaker(mapper, condition);
        out.narrowing = weaker.property(candidates, groups, false, name);
      } catch (const NotTranslatable&) {
        // No narrowing either: memory tests every candidate of the class.
      }
  }
  return out;
}

}  // namespace catalogue

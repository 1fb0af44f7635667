#pragma once
// Search conditions as SQL over the catalogue tables, so a search reads
// the database instead of testing loaded objects one by one. Each test is
// written for the rows of one candidate class (its columns unqualified,
// subqueries self-contained); every user value is a bound parameter. A
// property value counts on the candidate itself and on every group above
// it, as the derived member "inhProp" gathers them.
#include <QString>
#include <QVariantList>
#include <optional>

namespace bo {
class PersistenceMapper;
struct ClassInfo;
}  // namespace bo

namespace catalogue {

class TSearchCondition;

struct SqlTest {
  // A common table of the statement's WITH RECURSIVE clause
  // ("name(id) AS (...)") the test reads, with its values; empty for none.
  QString table;
  QVariantList tableValues;
  QString where;
  QVariantList values;
};

struct ConditionSqlForms {
  // The condition itself; none when it has no SQL form here.
  std::optional<SqlTest> exact;
  // Without an exact form: a weaker test every row passing the condition
  // passes too (a property value of the definition at all), so the rest is
  // tested in memory on fewer rows; none when there is no such test.
  std::optional<SqlTest> narrowing;
};

// `candidates` is the class whose rows are tested; `groups` the group class
// of its tree (the classes whose values the candidates inherit), or null;
// `name` the name a common table of the test takes (unique in the statement).
ConditionSqlForms ConditionSql(const bo::PersistenceMapper& mapper, const TSearchCondition& condition,
                               const bo::ClassInfo& candidates, const bo::ClassInfo* groups,
                               const QString& name);

}  // namespace catalogue

/*
 * Decides with one SQL statement whether some material below a group passes the visibility rule.
 * GroupHasVisibleMaterial first refuses the cases the database cannot answer, then resolves table
 * and column names through the mapper, builds the rule as SQL text from the inputs and runs it
 * against the group's subtree. InstallGroupVisibility hooks it into the model's services. An empty
 * optional means no answer and differs from false, which means that no material passed.
 */
#include "catalogue/GroupVisibility.h"

#include <QSqlQuery>
#include <QStringList>

#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "model/Visibility.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace catalogue {

namespace {

// A stored member's column, qualified by the table alias; empty when the
// database lacks it.
QString column(const bo::PersistenceMapper& mapper, const bo::ClassInfo& cls, const char16_t* member,
               const QString& alias) {
  const bo::TableMap* t = mapper.tableOf(cls);
  const bo::MemberInfo* m = cls.findMember(member);
  if (!t || !t->found || !m || m->column.isEmpty()) return {};
  const int c = m->index < int(t->columnOf.size()) ? t->columnOf[size_t(m->index)] : -1;
  if (c < 0 || !t->present[size_t(c)]) return {};
  return alias + QLatin1Char('.') + m->column;
}

QString table(const bo::PersistenceMapper& mapper, const bo::ClassInfo& cls) {
  const bo::TableMap* t = mapper.tableOf(cls);
  return t && t->found ? t->table : QString();
}

// Some enabled category holds the text's letter "A" (or, with
// `transparentToo`, "A" or "T"). The codes are the model's own numbers.
QString inAnyEnabled(const QString& category, const std::vector<int>& codes, bool transparentToo) {
  QStringList tests;
  for (int code : codes) {
    // SUBSTR counts from 1, so code 3 tests the third character of the category text.
    const QString letter = QStringLiteral("SUBSTR(%1, %2, 1)").arg(category).arg(code);
    tests << (transparentToo ? QStringLiteral("%1 IN ('A', 'T')").arg(letter)
                             : QStringLiteral("%1 = 'A'").arg(letter));
  }
  // With no enabled codes the test is simply false, which keeps the SQL valid. The parentheses
  // hold the ORs together when a caller adds AND.
  return tests.isEmpty() ? QStringLiteral("1 = 0")
                         : QLatin1Char('(') + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Whatever of the group's kind waits unsaved in memory, which the database
// does not know yet.
bool unsavedTreeChanges(bo::ObjectSystem& system) {
  for (bo::BusinessObject* o : system.dirtyObjects())
    if (dynamic_cast<TAbsTreeElement*>(o) || dynamic_cast<TSortamentEx*>(o) ||
        dynamic_cast<TSortamentMaterial*>(o))
      return true;
  return false;
}

}  // namespace

std::optional<bool> GroupHasVisibleMaterial(TAbsTreeNode* group, const model::MaterialRuleInputs& in) {
  if (!group || group->id() <= 0) return std::nullopt;
  bo::ObjectSystem& system = group->system();
  bo::PersistenceMapper* mapper = bo::PersistenceMapper::of(system);
  if (!mapper || unsavedTreeChanges(system)) return std::nullopt;
  const bo::ClassInfo& groupClass = group->classInfo();
  const bo::ClassInfo& material = TMaterial::staticClassInfo();
  const bo::ClassInfo& link = TSortamentMaterial::staticClassInfo();
  const bo::ClassInfo& instance = TSortamentEx::staticClassInfo();
  const QString groups = table(*mapper, groupClass), materials = table(*mapper, material),
                links = table(*mapper, link), instances = table(*mapper, instance);
  // The aliases g, m, l and e given to the columns must match those in the statement below.
  const QString groupUp = column(*mapper, groupClass, u"partOf", QStringLiteral("g")),
                materialUp = column(*mapper, material, u"partOf", QStringLiteral("m")),
                category = column(*mapper, material, u"Category", QStringLiteral("m")),
                status = column(*mapper, material, u"Status", QStringLiteral("m")),
                ability = column(*mapper, material, u"Ability", QStringLiteral("m")),
                linkMaterial = column(*mapper, link, u"material", QStringLiteral("l")),
                instanceLink = column(*mapper, instance, u"sortamentMaterial", QStringLiteral("e")),
                instanceCategory = column(*mapper, instance, u"Category", QStringLiteral("e"));
  // One missing name gives up the whole answer, even if the chosen rule would not use it.
  for (const QString& s : {groups, materials, links, instances, groupUp, materialUp, category, status,
                           ability, linkMaterial, instanceLink, instanceCategory})
    if (s.isEmpty()) return std::nullopt;

  // The material rule, as the model computes it for one material.
  const QString cat = QStringLiteral("COALESCE(%1, '')").arg(category);
  // A null category has become an empty text here, so it counts as public; a bare NOT LIKE on null
  // would not be true.
  const QString isPublic = QStringLiteral("%1 NOT LIKE '%A%'").arg(cat);
  // Passes on a positive Ability or an odd Status: Status 3 passes on its own and 2 does not.
  // Nulls count as 0.
  const QString applicable =
      QStringLiteral("(COALESCE(%1, 0) > 0 OR COALESCE(%2, 0) % 2 <> 0)").arg(ability, status);
  // Some of the rules have an OR at their top level; the statement puts the rule in parentheses so
  // that the subtree condition still applies.
  QString rule;
  if (!in.mode && in.publicShown) {
    rule = QStringLiteral("%1 OR %2").arg(isPublic, inAnyEnabled(cat, in.enabledCodes, false));
  } else if (!in.mode) {
    rule = inAnyEnabled(cat, in.enabledCodes, true);
  } else if (in.publicShown) {
    rule = QStringLiteral("(%1 AND %2) OR %3")
               .arg(applicable, isPublic, inAnyEnabled(cat, in.enabledCodes, false));
  } else {
    // True when an instance linked to the material has an enabled category of its own. The alias m
    // refers to the outer query, so the test belongs to the material being looked at.
    const QString instanceSeen =
        QStringLiteral(
            "EXISTS (SELECT 1 FROM %1 l JOIN %2 e ON %3 = l.BOLD_ID "
            "WHERE %4 = m.BOLD_ID AND %5)")
            .arg(links, instances, instanceLink, linkMaterial,
                 inAnyEnabled(QStringLiteral("COALESCE(%1, '')").arg(instanceCategory), in.enabledCodes,
                              false));
    rule = QStringLiteral("%1 <> :noCategory AND ((%2 AND COALESCE(%3, 0) > 0) OR %4)")
               .arg(cat, inAnyEnabled(cat, in.enabledCodes, true), ability, instanceSeen);
  }
  // UNION, not UNION ALL: a cycle of groups in a damaged file ends.
  const QString text = QStringLiteral(
                           "WITH RECURSIVE sub(id) AS (SELECT g.BOLD_ID FROM %1 g WHERE g.BOLD_ID = :group "
                           "UNION SELECT g.BOLD_ID FROM %1 g JOIN sub ON %2 = sub.id) "
                           "SELECT 1 FROM %3 m WHERE %4 IN (SELECT id FROM sub) AND (%5) LIMIT 1")
                           .arg(groups, groupUp, materials, materialUp, rule);
  QSqlQuery q(mapper->database());
  q.setForwardOnly(true);
  if (!q.prepare(text)) return std::nullopt;
  q.bindValue(QStringLiteral(":group"), group->id());
  // The placeholder occurs in just one of the four rules, and is bound only where the statement
  // has it.
  if (text.contains(QStringLiteral(":noCategory")))
    q.bindValue(QStringLiteral(":noCategory"), model::NoCategory());
  if (!q.exec()) return std::nullopt;
  // LIMIT 1 leaves at most one row, so its presence is the answer.
  return q.next();
}

void InstallGroupVisibility(model::ModelServices& services) {
  services.groupHasVisibleMaterial.add(
      [](TAbsTreeNode* group, const model::MaterialRuleInputs& inputs, std::optional<bool>& answer) {
        // Without a result the answer is left untouched, so a value already there survives.
        if (std::optional<bool> found = GroupHasVisibleMaterial(group, inputs)) answer = found;
      });
}

}  // namespace catalogue

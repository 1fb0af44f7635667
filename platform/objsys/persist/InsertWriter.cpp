#include "platform/objsys/persist/InsertWriter.h"

#include <QSqlError>
#include <QStringList>
#include <algorithm>

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/persist/ColumnValues.h"
#include "platform/objsys/persist/SqlText.h"

namespace bo::mapping {

QString InsertWriter::insertInto() const {
  // On SQLite a statement of several rows that may fail half-way keeps a
  // statement journal: the page each row changes is copied out first, past
  // 64 KiB into a temporary file, so that the statement alone can be undone.
  // A failed save rolls back its whole transaction, so OR FAIL (which keeps
  // the rows a failed statement wrote before the failure) spares it.
  return s_.dialect.sqlite ? QStringLiteral("INSERT OR FAIL INTO ") : QStringLiteral("INSERT INTO ");
}

void InsertWriter::prepare(const TableMap& t, Plan& plan) {
  QStringList cols{QStringLiteral("BOLD_ID"), QStringLiteral("BOLD_TYPE")};
  for (size_t i = 0; i < t.columns.size(); ++i) {
    const MemberInfo& m = *t.columns[i];
    if (!t.present[i]) {
      if (m.valueType == ValueType::String && !m.isRole()) plan.absentTexts.push_back(int(i));
      continue;
    }
    plan.columns.push_back(int(i));
    plan.unset.push_back(m.isRole() || m.nullable ? nullOf(m) : defaultValue(m));
    cols << m.column.toUpper();
  }
  plan.table = &t;
  plan.type = s_.typeByClass.at(t.cls->index);
  plan.head = insertInto() + QStringLiteral("%1 (%2) VALUES ").arg(t.table, cols.join(u','));
  plan.rowsPerBatch = std::max(1, std::min(kRowsPerInsert, kMaxBoundValues / int(cols.size())));
  plan.query = std::make_unique<QSqlQuery>(s_.db);
  if (!plan.query->prepare(plan.head + valueRows(1, int(cols.size()))))
    fail(QStringLiteral("Saving a new %1 failed").arg(t.cls->name), plan.query->lastError());
}

void InsertWriter::prepareBatch(Plan& plan) {
  plan.batch = std::make_unique<QSqlQuery>(s_.db);
  if (!plan.batch->prepare(plan.head + valueRows(plan.rowsPerBatch, int(plan.columns.size()) + 2)))
    fail(QStringLiteral("Saving a new %1 failed").arg(plan.table->cls->name), plan.batch->lastError());
}

QSqlQuery& InsertWriter::registerFor(int n) {
  std::unique_ptr<QSqlQuery>& q = registers_[n];
  if (!q) {
    q = std::make_unique<QSqlQuery>(s_.db);
    if (!q->prepare(insertInto() + QStringLiteral("BOLD_OBJECT (BOLD_ID, BOLD_TYPE) VALUES ") +
                    valueRows(n, 2)))
      fail(QStringLiteral("Saving failed"), q->lastError());
  }
  return *q;
}

std::vector<StoredLink> InsertWriter::collect(const std::vector<BusinessObject*>& inserts,
                                              const QHash<BusinessObject*, qint64>& newIds) {
  // First what each new row holds, then the rows: read in one pass, the
  // objects' values come in at memory speed rather than between inserts.
  plans_.resize(s_.tables.size());
  size_t values = 0;
  for (BusinessObject* o : inserts) values += s_.tableOf(o->classInfo())->columns.size();
  written_.start(inserts.size(), values);
  rows_.assign(inserts.size(), {});
  std::vector<StoredLink> stored;
  for (size_t k = 0; k < inserts.size(); ++k) {
    BusinessObject* o = inserts[k];
    const TableMap& t = *s_.tableOf(o->classInfo());
    Plan& plan = plans_[t.cls->index];
    if (!plan.query) prepare(t, plan);
    rows_[k] = {&plan, newIds.value(o)};
    QVariant* w = written_.addRow(t.columns.size());
    for (const int i : plan.columns) {
      const MemberInfo& m = *t.columns[i];
      if (m.isRole()) {
        BusinessObject* target = o->single(m.index);
        qint64 number = 0;
        if (target && !target->isDeleted()) {
          number = target->isNew() ? newIds.value(target, 0) : target->id();
          if (!target->isNew() && !newIds.contains(target)) stored.push_back({o, &m, number});
        }
        if (number) w[i] = QVariant(number);
        continue;
      }
      // Never read: not to be read just for the length check.
      const bool check = m.valueType == ValueType::String && s_.isMemberFetched(o, m);
      QVariant v = o->value(m.index);
      if (check) checks_.checkLength(o, m, v);
      w[i] = std::move(v);
    }
    if (!plan.absentTexts.empty()) checks_.checkLengths(o, &plan.absentTexts);
  }
  return stored;
}

void InsertWriter::bindRow(QSqlQuery& q, const Plan& plan, int base, size_t k) const {
  q.bindValue(valueName(base), rows_[k].second);
  q.bindValue(valueName(base + 1), plan.type);
  const QVariant* w = written_.row(k);
  for (size_t j = 0; j < plan.columns.size(); ++j) {
    const QVariant& v = w[plan.columns[j]];
    const MemberInfo& m = *plan.table->columns[plan.columns[j]];
    const QString& name = valueName(base + 2 + int(j));
    if (m.isRole())
      q.bindValue(name, v.isValid() ? v : plan.unset[j]);
    else
      bindAttribute(q, name, v, m, plan.unset[j]);
  }
}

void InsertWriter::write() {
  // The rows of a table go several to a statement: Qt and the database
  // pay a fixed cost per statement run, which a row at a time pays per row.
  std::vector<std::vector<size_t>> byPlan(plans_.size());
  std::vector<size_t> order;  // the plans in the order their first rows come
  for (size_t k = 0; k < rows_.size(); ++k) {
    std::vector<size_t>& list = byPlan[rows_[k].first->table->cls->index];
    if (list.empty()) order.push_back(rows_[k].first->table->cls->index);
    list.push_back(k);
  }
  for (const size_t p : order) writeTable(plans_[p], byPlan[p]);
  writeRegister();
}

void InsertWriter::writeRegister() {
  // In number order, after the tables: written table by table, the rows of
  // each later table would go between those of the earlier ones, visiting
  // every page of the register again once it outgrows the page cache.
  for (size_t from = 0; from < rows_.size();) {
    const int n = rows_.size() - from >= size_t(kRowsPerInsert) ? kRowsPerInsert : 1;
    QSqlQuery& r = registerFor(n);
    for (int i = 0; i < n; ++i) {
      r.bindValue(valueName(2 * i), rows_[from + size_t(i)].second);
      r.bindValue(valueName(2 * i + 1), rows_[from + size_t(i)].first->type);
    }
    if (!r.exec()) fail(QStringLiteral("Registering new objects failed"), r.lastError());
    from += size_t(n);
  }
}

void InsertWriter::writeTable(Plan& plan, const std::vector<size_t>& list) {
  const int width = int(plan.columns.size()) + 2;
  for (size_t from = 0; from < list.size();) {
    const bool many = list.size() - from >= size_t(plan.rowsPerBatch) && plan.rowsPerBatch > 1;
    const int n = many ? plan.rowsPerBatch : 1;
    if (many && !plan.batch) prepareBatch(plan);
    QSqlQuery& q = many ? *plan.batch : *plan.query;
    for (int i = 0; i < n; ++i) bindRow(q, plan, i * width, list[from + size_t(i)]);
    if (!q.exec()) fail(QStringLiteral("Saving a new %1 failed").arg(plan.table->cls->name), q.lastError());
    from += size_t(n);
  }
}

}  // namespace bo::mapping

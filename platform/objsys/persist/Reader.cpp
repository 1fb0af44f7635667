#include "platform/objsys/persist/Reader.h"

#include <QScopedValueRollback>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Internal.h"
#include "platform/objsys/persist/ColumnValues.h"
#include "platform/objsys/persist/SqlText.h"

namespace bo::mapping {

namespace {

QVariantList boundIds(const QList<qint64>& ids) {
  QVariantList b;
  b.reserve(ids.size());
  for (qint64 id : ids) b << id;
  return b;
}

// Owners in number order, so multi roles list their objects in load order.
// Each statement's rows come in number order: its fixups are one sorted
// run, and the runs are merged.
void sortFixups(std::vector<Fixup>& fixups) {
  auto less = [](const Fixup& a, const Fixup& b) {
    return a.ownerId != b.ownerId ? a.ownerId < b.ownerId : a.memberIndex < b.memberIndex;
  };
  std::vector<size_t> runs{0};
  for (size_t i = 1; i < fixups.size(); ++i)
    if (less(fixups[i], fixups[i - 1])) runs.push_back(i);
  runs.push_back(fixups.size());
  if (runs.size() > 65) {
    std::sort(fixups.begin(), fixups.end(), less);
    return;
  }
  while (runs.size() > 2) {
    std::vector<size_t> merged{0};
    for (size_t k = 0; k + 1 < runs.size(); k += 2) {
      if (k + 2 < runs.size())
        std::inplace_merge(fixups.begin() + ptrdiff_t(runs[k]), fixups.begin() + ptrdiff_t(runs[k + 1]),
                           fixups.begin() + ptrdiff_t(runs[k + 2]), less);
      merged.push_back(runs[std::min(k + 2, runs.size() - 1)]);
    }
    runs = std::move(merged);
  }
}

}  // namespace

QString Reader::selectList(const TableMap& t) const {
  QString s = QStringLiteral("BOLD_ID");
  for (size_t i = 0; i < t.columns.size(); ++i)
    if (t.present[i] && !t.columns[i]->fetchOnFirstUse) s += u',' + t.columns[i]->column.toUpper();
  return s;
}

std::vector<Reader::RowColumn> Reader::rowColumns(const TableMap& t) const {
  std::vector<RowColumn> cols;
  int col = 1;
  for (size_t i = 0; i < t.columns.size(); ++i)
    if (t.present[i] && !t.columns[i]->fetchOnFirstUse) cols.push_back({t.columns[i], col++, i});
  return cols;
}

bool Reader::noneStored(const ClassInfo& cls, const QSet<qint64>& deleted) const {
  if (!deleted.isEmpty()) return false;
  for (BusinessObject* o : s_.system.extentObjects(cls))
    if (!o->isNew()) return false;
  return true;
}

void Reader::readRows(const TableMap& t, const QString& sqlTail, const QVariantList& binds, Batch& batch,
                      std::vector<BusinessObject*>* out, const QString& with, bool whole) {
  QString sql = QStringLiteral("SELECT %1 FROM %2 %3").arg(selectList(t), t.table, sqlTail);
  if (!with.isEmpty()) sql = with + u' ' + sql;
  ReadStatement statement(s_, sql, QStringLiteral("Reading %1 failed").arg(t.cls->name));
  QSqlQuery& q = statement.query;
  for (qsizetype i = 0; i < binds.size(); ++i) q.bindValue(int(i), binds[i]);
  if (!statement.exec()) fail(QStringLiteral("Reading %1 failed").arg(t.cls->name), q.lastError());
  auto siblings = std::make_shared<std::vector<qint64>>();
  const std::vector<RowColumn> cols = rowColumns(t);
  // Objects deleted in memory but not yet in the database must not come back.
  QSet<qint64> deleted;
  for (BusinessObject* o : s_.system.dirtyObjects())
    if (o && o->isDeleted() && !o->isNew()) deleted.insert(o->id());
  // No stored object of the class in memory yet: no row can be known.
  const bool fresh = noneStored(*t.cls, deleted);
  // The members every row sets: their slots start empty.
  std::vector<char> loaded(size_t(t.cls->memberCount()), 0);
  for (const RowColumn& c : cols)
    if (!c.m->isRole()) loaded[size_t(c.m->index)] = 1;
  const BusinessObject::LoadedStart start(*t.cls, loaded);
  while (q.next()) {
    const qint64 id = readNumber(q.value(0));
    // Numbers below 1 are memory's own for unsaved objects: such a row is damage.
    if (id <= 0)
      fail(QStringLiteral("Reading %1 failed").arg(t.cls->name),
           QStringLiteral("Table %1 holds a row numbered %2; object numbers start at 1")
               .arg(t.table, q.value(0).isNull() ? QStringLiteral("NULL") : QString::number(id)));
    if (BusinessObject* known = fresh ? nullptr : s_.system.find(id)) {
      if (out) out->push_back(known);
      continue;
    }
    if (deleted.contains(id)) continue;
    if (!whole) {
      siblings->push_back(id);
      s_.siblings.insert(id, siblings);
    }
    BusinessObject* o = newObject(*t.cls, id, start, batch);
    readRow(q, t, cols, o, id, batch);
    if (out) out->push_back(o);
  }
}

BusinessObject* Reader::newObject(const ClassInfo& cls, qint64 id, const BusinessObject::LoadedStart& start,
                                  Batch& batch) {
  BusinessObject* o = s_.system.createLoaded(cls, id);
  batch.created.push_back(o);
  // Objects are made one after another: their serials form one range.
  const quint64 serial = ObjectSystem::serialOf(o);
  if (!s_.readSerials.empty() && s_.readSerials.back().second + 1 == serial)
    s_.readSerials.back().second = serial;
  else
    s_.readSerials.push_back({serial, serial});
  o->startLoaded(start);
  return o;
}

void Reader::readRow(const QSqlQuery& q, const TableMap& t, const std::vector<RowColumn>& cols,
                     BusinessObject* o, qint64 id, Batch& batch) {
  // What is read stays only in the object: a value is kept aside when it
  // first changes (memberChanging).
  for (const auto& [m, c, at] : cols) {
    QVariant v = q.value(c);
    if (m->isRole()) {
      const qint64 target = readNumber(v);
      if (target > 0) batch.fixups.push_back({o, m, target, id, m->index, int(at)});
    } else if (v.isNull()) {
      o->setLoadedValue(m->index, m->nullable ? QVariant() : defaultValue(*m));
    } else if (!readsAsNumber(v, *m)) {
      failNotANumber(t.table, id, *m, v);
    } else {
      o->setLoadedValue(m->index, std::move(v));
    }
  }
}

void Reader::readIds(const TableMap& t, const QList<qint64>& ids, Batch& batch,
                     std::vector<BusinessObject*>* out) {
  forChunks(ids, [&](const QList<qint64>& chunk) {
    readRows(t, QStringLiteral("WHERE BOLD_ID IN (%1) ORDER BY BOLD_ID").arg(placeholders(int(chunk.size()))),
             boundIds(chunk), batch, out);
  });
}

QHash<const ClassInfo*, QList<qint64>> Reader::classesOf(const QList<qint64>& ids, const ClassInfo* hint) {
  // Ids of one target class with one table are read from it directly;
  // others find their class in the object register first.
  QHash<const ClassInfo*, QList<qint64>> byClass;
  const ClassInfo* only = nullptr;
  if (hint) {
    int n = 0;
    for (const ClassInfo* c : hint->concreteClasses())
      if (s_.tableOf(*c)) ++n, only = c;
    if (n != 1) only = nullptr;
  }
  if (only) {
    byClass.insert(only, ids);
    return byClass;
  }
  readByIds(s_, QStringLiteral("BOLD_ID, BOLD_TYPE"), QStringLiteral("BOLD_OBJECT"), ids,
            QStringLiteral("Reading the object register failed"), [&](const QSqlQuery& q) {
              if (const ClassInfo* c = s_.classByType.value(q.value(1).toInt()))
                if (s_.tableOf(*c)) byClass[c].append(q.value(0).toLongLong());
            });
  return byClass;
}

void Reader::loadIdsInto(const QList<qint64>& ids, const ClassInfo* hint, Batch& batch) {
  const QHash<const ClassInfo*, QList<qint64>> byClass = classesOf(ids, hint);
  QSet<qint64> found;
  for (auto it = byClass.cbegin(); it != byClass.cend(); ++it) {
    std::vector<BusinessObject*> got;
    readIds(*s_.tableOf(*it.key()), it.value(), batch, &got);
    for (BusinessObject* o : got) found.insert(o->id());
  }
  for (qint64 id : ids)
    if (!found.contains(id)) batch.missing.insert(id);
}

void Reader::resolve(Batch& batch) {
  // Link targets not in memory are read too, until every link of the
  // batch has its object or is known to dangle. Each fixup looks its
  // target up once; later rounds only look at the ones still open.
  std::vector<size_t> open;
  for (size_t i = 0; i < batch.fixups.size(); ++i) open.push_back(i);
  while (!open.empty()) {
    QHash<const ClassInfo*, QList<qint64>> wanted;
    QSet<qint64> seen;
    std::vector<size_t> still;
    for (size_t i : open) {
      Fixup& f = batch.fixups[i];
      if (batch.missing.contains(f.target)) continue;
      if ((f.object = s_.system.find(f.target))) continue;
      still.push_back(i);
      if (!seen.contains(f.target)) {
        seen.insert(f.target);
        wanted[f.member->target].append(f.target);
      }
    }
    if (wanted.isEmpty()) return;
    const size_t before = batch.fixups.size();
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) loadIdsInto(it.value(), it.key(), batch);
    // Rows read now bring fixups of their own.
    for (size_t i = before; i < batch.fixups.size(); ++i) still.push_back(i);
    open = std::move(still);
  }
}

void Reader::apply(Batch& batch) {
  sortFixups(batch.fixups);
  // The links are made as read: nothing of them is a change.
  const QScopedValueRollback<bool> quiet(s_.quiet, true);
  // A link object's two ends are next to each other after the sort.
  BusinessObject* lo = nullptr;
  BusinessObject* ends[2] = {nullptr, nullptr};
  auto flush = [&] {
    if (!lo) return;
    const AssociationInfo& as = *lo->classInfo().linkClassOf;
    // linkEnds[i] points to ends[i]'s target.
    if (ends[0] && ends[1] && (as.ends[0] || as.ends[1])) {
      BusinessObject* a = as.ends[0] ? ends[1] : ends[0];
      BusinessObject* b = as.ends[0] ? ends[0] : ends[1];
      const MemberInfo& role = as.ends[0] ? *as.ends[0] : *as.ends[1];
      LinkManager::rawLinkPair(a, role, b, -1, -1, lo);
      LinkManager::notifyPair(a, role, b, lo);
    } else {
      // Half a pair: keep the end that exists on the link object only.
      if (ends[0]) lo->setLoadedSingle(as.linkEnds[0]->index, ends[0]);
      if (ends[1]) lo->setLoadedSingle(as.linkEnds[1]->index, ends[1]);
    }
    lo = nullptr;
    ends[0] = ends[1] = nullptr;
  };
  for (const Fixup& f : batch.fixups) {
    BusinessObject* t = f.object ? f.object : s_.system.find(f.target);
    if (f.owner != lo) flush();
    if (!t || t->isDeleted() || !t->classInfo().isA(*f.member->target)) {
      // Dangling: no link in memory, the number as read kept for the row.
      values_.setStored(f.owner, *s_.tableOf(f.owner->classInfo()), size_t(f.column), QVariant(f.target));
      continue;
    }
    if (const AssociationInfo* as = f.member->linkEndOf) {
      lo = f.owner;
      ends[f.member == as->linkEnds[0] ? 0 : 1] = t;
      continue;
    }
    LinkManager::rawLinkPair(f.owner, *f.member, t, -1, -1, nullptr);
    LinkManager::notifyPair(f.owner, *f.member, t, nullptr);
  }
  flush();
  batch.fixups.clear();
  batch.complete = true;
}

void Reader::loadExtent(const ClassInfo& cls) {
  c_.reading([&] {
    Batch batch(s_);
    std::vector<const ClassInfo*> done;
    for (const ClassInfo* c : cls.concreteClasses()) {
      const TableMap* t = s_.tableOf(*c);
      if (!t || s_.extentLoaded[c->index]) continue;
      readRows(*t, QStringLiteral("ORDER BY BOLD_ID"), {}, batch, nullptr, QString(), true);
      done.push_back(c);
    }
    complete(batch);
    for (const ClassInfo* c : done) s_.extentLoaded[c->index] = true;
  });
}

bool Reader::isExtentLoaded(const ClassInfo& cls) const {
  for (const ClassInfo* c : cls.concreteClasses())
    if (s_.tableOf(*c) && !s_.extentLoaded[c->index]) return false;
  return true;
}

std::vector<BusinessObject*> Reader::load(const QList<qint64>& ids) {
  return c_.reading([&] {
    Batch batch(s_);
    QList<qint64> unknown;
    for (qint64 id : ids)
      if (!s_.system.find(id)) unknown.append(id);
    if (!unknown.isEmpty()) loadIdsInto(unknown, nullptr, batch);
    complete(batch);
    std::vector<BusinessObject*> out;
    for (qint64 id : ids)
      if (BusinessObject* o = s_.system.find(id))
        if (!o->isDeleted()) out.push_back(o);
    return out;
  });
}

QList<qint64> Reader::selectIds(const TableMap& t, const QString& where, const QVariantList& values,
                                const QString& with) {
  QList<qint64> ids;
  QString sql = QStringLiteral("SELECT BOLD_ID FROM %1 WHERE %2 ORDER BY BOLD_ID").arg(t.table, where);
  if (!with.isEmpty()) sql = with + u' ' + sql;
  ReadStatement statement(s_, sql, QStringLiteral("Reading %1 failed").arg(t.cls->name));
  for (qsizetype i = 0; i < values.size(); ++i) statement.query.bindValue(int(i), values[i]);
  if (!statement.exec())
    fail(QStringLiteral("Reading %1 failed").arg(t.cls->name), statement.query.lastError());
  while (statement.query.next()) ids.append(statement.query.value(0).toLongLong());
  return ids;
}

std::vector<BusinessObject*> Reader::selectWhere(const ClassInfo& cls, const QString& where,
                                                 const QVariantList& values, const QString& with, int range,
                                                 const std::function<bool(qsizetype, qsizetype)>& onRange) {
  return c_.reading([&] {
    Batch batch(s_);
    std::vector<BusinessObject*> out;
    bool stopped = false;
    qsizetype before = 0;  // the rows of the tables read before, for onRange
    for (const ClassInfo* c : cls.concreteClasses()) {
      if (stopped) break;
      const TableMap* t = s_.tableOf(*c);
      if (!t) continue;
      if (range <= 0) {
        const std::vector<BusinessObject*>& inMemory = s_.system.extentObjects(*c);
        if (std::none_of(inMemory.begin(), inMemory.end(), [](BusinessObject* o) { return !o->isNew(); })) {
          readRows(*t, QStringLiteral("WHERE ") + where, values, batch, &out, with);
          continue;
        }
        // Rows already in memory are not read again: their numbers first,
        // then the whole rows of the others only.
        QList<qint64> unknown;
        for (qint64 id : selectIds(*t, where, values, with)) {
          if (BusinessObject* known = s_.system.find(id))
            out.push_back(known);
          else
            unknown.append(id);
        }
        readIds(*t, unknown, batch, &out);
        continue;
      }
      // The numbers first, in one statement; then the rows in ranges.
      const QList<qint64> ids = selectIds(*t, where, values, with);
      for (qsizetype from = 0; from < ids.size() && !stopped; from += range) {
        const QList<qint64> part = ids.mid(from, range);
        readRows(*t,
                 QStringLiteral("WHERE BOLD_ID IN (%1) ORDER BY BOLD_ID").arg(placeholders(int(part.size()))),
                 boundIds(part), batch, &out);
        if (onRange) stopped = !onRange(before + from + part.size(), before + ids.size());
      }
      before += ids.size();
    }
    complete(batch);
    std::stable_sort(out.begin(), out.end(),
                     [](BusinessObject* a, BusinessObject* b) { return a->id() < b->id(); });
    return out;
  });
}

}  // namespace bo::mapping

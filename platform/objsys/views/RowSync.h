#pragma once
// Brings a view's rows in line with a new list of objects with the fewest
// row signals: rows whose object left are removed, rows that moved are
// moved, new objects inserted; rows that stayed are not touched.
#include <QSet>
#include <vector>

namespace bo {
class BusinessObject;
}

namespace boviews {

// `keyAt(i)` the object of row i now, `count()` the rows now; `remove(i)`,
// `move(from, to)` (from > to) and `insert(i, object)` change the rows and
// send the signals.
template <class KeyAt, class Count, class Remove, class Move, class Insert>
void SyncRows(const std::vector<bo::BusinessObject*>& want, KeyAt keyAt, Count count, Remove remove,
              Move move, Insert insert) {
  QSet<bo::BusinessObject*> wanted;
  std::vector<bo::BusinessObject*> unique;
  for (bo::BusinessObject* o : want)
    if (!wanted.contains(o)) {
      wanted.insert(o);
      unique.push_back(o);
    }
  for (int i = count() - 1; i >= 0; --i)
    if (!wanted.contains(keyAt(i))) remove(i);
  for (int i = 0; i < int(unique.size()); ++i) {
    if (i < count() && keyAt(i) == unique[i]) continue;
    int found = -1;
    for (int j = i + 1; j < count(); ++j)
      if (keyAt(j) == unique[i]) {
        found = j;
        break;
      }
    if (found >= 0)
      move(found, i);
    else
      insert(i, unique[i]);
  }
}

}  // namespace boviews

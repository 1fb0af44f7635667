#pragma once
// Named property filters: each a sorted set of property definition group
// IDs under a name, the process-wide set of them kept in the settings under
// "\filters", and the filter files ("*.flt": CRLF lines in code page 1251).
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace bo {
class ObjectSystem;
}
namespace core {
class TBORegistry;
}

namespace properties {

// The first item of the properties panel's filter list: no filter. No
// filter may bear it (letter case and blanks around it ignored).
inline const QString kAllPropertiesName = QStringLiteral("Все свойства");
bool IsReservedFilterName(const QString& name);
// Why a typed filter name cannot be taken, empty when it can: 1 to 255
// characters trimmed, not the reserved name, writable in the code page of
// the filter files.
QString FilterNameError(const QString& name);

// Whether a property definition group of that ObjectID exists.
using GroupExists = std::function<bool(const QString& objectID)>;
// The groups of the catalogue (the database first, then new ones in memory).
GroupExists GroupsOf(bo::ObjectSystem& system);

class TPropDefFilters;

class TPropDefFilter {
 public:
  TPropDefFilter(TPropDefFilters* owner, const QString& name) : owner_(owner), name_(name) {}

  const QString& Name() const { return name_; }
  // The IDs in sorted order (letter case ignored).
  const QStringList& Groups() const { return groups_; }

  bool Contains(const QString& objectID) const;
  bool ContainsAny(const QStringList& ids) const;
  // False for an empty list.
  bool ContainsAll(const QStringList& ids) const;
  // Adds the ID only when such a group exists; true when added.
  bool AddGroup(const QString& objectID);
  void AddList(const QStringList& ids);
  void Remove(const QString& objectID);
  void RemoveList(const QStringList& ids);
  void Toggle(const QString& objectID);
  void Rename(const QString& name);

 private:
  qsizetype lowerBound(const QString& objectID) const;
  void insert(const QString& objectID);

  TPropDefFilters* owner_;
  QString name_;
  QStringList groups_;
};

class TPropDefFilters {
 public:
  // Loads the filters from "\filters" of the registry; IDs of groups that
  // no longer exist are dropped without a message.
  TPropDefFilters(core::TBORegistry& registry, GroupExists exists);
  // Writes the filters back (the settings file is saved with the others).
  ~TPropDefFilters();
  TPropDefFilters(const TPropDefFilters&) = delete;
  TPropDefFilters& operator=(const TPropDefFilters&) = delete;

  int Count() const { return int(filters_.size()); }
  TPropDefFilter* Items(int index) const { return filters_.at(size_t(index)).get(); }
  // By name, letter case ignored; null when none.
  TPropDefFilter* Find(const QString& name) const;
  // A new empty filter appended.
  TPropDefFilter* Add(const QString& name);
  // Appends a filter made apart (an import read whole first).
  TPropDefFilter* Append(std::unique_ptr<TPropDefFilter> filter);
  void Delete(const QString& name);
  QStringList Names() const;
  // Replaces "\filters" of the registry by the filters as they stand.
  void Save();

  const GroupExists& Exists() const { return exists_; }

 private:
  core::TBORegistry& registry_;
  GroupExists exists_;
  std::vector<std::unique_ptr<TPropDefFilter>> filters_;
};

// The first line of a filter file.
inline const QString kFilterFileMarker = QStringLiteral("{732731CA-55FC-4C26-8BBE-21A61BCFB6DB}");

struct FilterFileContent {
  QString name;     // trimmed
  QStringList ids;  // as they stand, up to the end (trailing blank space ignored)
};
// Reads the whole file; false when the first line is not exactly the
// marker, the name line is missing or empty, or a read fails.
bool ReadFilterFile(QIODevice& device, FilterFileContent& content);
// The bytes of the filter's file.
QByteArray FilterFileBytes(const TPropDefFilter& filter);
// Writes the file at once; the failure's text, empty on success.
QString WriteFilterFile(const QString& path, const TPropDefFilter& filter);

}  // namespace properties

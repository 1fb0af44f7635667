/*
 * Holds named filters, each a sorted list of group IDs, loads them from the registry on
 * construction and writes them back on destruction. Each search and change inside a filter goes
 * through lowerBound, which relies on the list staying sorted by compareIDs. A filter reaches the
 * existence check through its owner set, so AddGroup needs an owner with such a function. Reading
 * and writing filter files is kept apart from the set: the reader yields plain content from which
 * the caller builds a filter.
 */
#include "properties/filters/PropDefFilters.h"

#include <QIODevice>
#include <algorithm>

#include "catalogue/DataStream.h"
#include "catalogue/LookUps.h"
#include "core/BORegistry.h"
#include "platform/base/SafeFile.h"

namespace properties {

namespace {

const QString kFiltersKey = QStringLiteral("\\filters");

// Used both for the sort order and for equality; the binary search works only while the two agree.
int compareIDs(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive); }

}  // namespace

bool IsReservedFilterName(const QString& name) {
  return name.trimmed().toUpper() == kAllPropertiesName.toUpper();
}

// Judges the trimmed form and leaves the given name as it is. The first failing test decides the
// text, so a name of blanks counts as not given, and one of 256 characters is too long.
QString FilterNameError(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("Наименование фильтра не задано");
  if (trimmed.size() > 255) return QStringLiteral("Наименование фильтра длиннее 255 знаков");
  if (IsReservedFilterName(trimmed))
    return QStringLiteral("\"%1\" является зарезервированным !").arg(kAllPropertiesName);
  if (!catalogue::WritableInCodePage1251(trimmed))
    return QStringLiteral("Наименование фильтра содержит недопустимые знаки");
  return {};
}

// The returned function keeps a reference to the system, which must outlive it and any set that
// holds it.
GroupExists GroupsOf(bo::ObjectSystem& system) {
  return [&system](const QString& id) {
    return catalogue::FindObjectByID(system, QStringLiteral("PropDefGroup"), id, true) != nullptr;
  };
}

// Index of the first ID not less than the given one, from 0 up to the size. In a, c, e the ID "C"
// gives 1, "d" gives 2 and "z" gives 3.
qsizetype TPropDefFilter::lowerBound(const QString& objectID) const {
  return std::lower_bound(groups_.begin(), groups_.end(), objectID,
                          [](const QString& a, const QString& b) { return compareIDs(a, b) < 0; }) -
         groups_.begin();
}

bool TPropDefFilter::Contains(const QString& objectID) const {
  const qsizetype at = lowerBound(objectID);
  // The index may be past the end or at the next greater ID, so both are tested.
  return at < groups_.size() && compareIDs(groups_[at], objectID) == 0;
}

bool TPropDefFilter::ContainsAny(const QStringList& ids) const {
  return std::any_of(ids.begin(), ids.end(), [this](const QString& id) { return Contains(id); });
}

bool TPropDefFilter::ContainsAll(const QStringList& ids) const {
  // std::all_of is true for an empty range, so the empty list is excluded by its own test.
  return !ids.isEmpty() &&
         std::all_of(ids.begin(), ids.end(), [this](const QString& id) { return Contains(id); });
}

// Keeps the list sorted and without duplicates. The first spelling stays: "ABC" after "abc"
// changes nothing.
void TPropDefFilter::insert(const QString& objectID) {
  const qsizetype at = lowerBound(objectID);
  if (at < groups_.size() && compareIDs(groups_[at], objectID) == 0) return;
  groups_.insert(at, objectID);
}

// Also true when the ID was already in the filter; false means no such group, or no owner or check
// to ask.
bool TPropDefFilter::AddGroup(const QString& objectID) {
  if (!owner_ || !owner_->Exists() || !owner_->Exists()(objectID)) return false;
  insert(objectID);
  return true;
}

// Adds without asking whether the groups exist, unlike AddGroup; the filter window passes IDs
// taken from group objects.
void TPropDefFilter::AddList(const QStringList& ids) {
  for (const QString& id : ids) insert(id);
}

void TPropDefFilter::Remove(const QString& objectID) {
  const qsizetype at = lowerBound(objectID);
  if (at < groups_.size() && compareIDs(groups_[at], objectID) == 0) groups_.removeAt(at);
}

void TPropDefFilter::RemoveList(const QStringList& ids) {
  for (const QString& id : ids) Remove(id);
}

void TPropDefFilter::Toggle(const QString& objectID) {
  if (Contains(objectID))
    Remove(objectID);
  else
    insert(objectID);
}

// The set finds a filter by the filter's own name, so its entry follows.
void TPropDefFilter::Rename(const QString& name) { name_ = name; }

// The check is stored before the loading starts, because AddGroup asks for it through the owner.
TPropDefFilters::TPropDefFilters(core::TBORegistry& registry, GroupExists exists)
    : registry_(registry), exists_(std::move(exists)) {
  if (!registry_.OpenKey(kFiltersKey, true)) return;
  // A filter's key is one child named by the filter's name, which may hold
  // "\\": it is opened whole, never as a path.
  for (const QString& name : registry_.GetKeyNames()) {
    // Keys whose names differ only in letter case are merged into one filter.
    TPropDefFilter* filter = Find(name);
    if (!filter) filter = Add(name);
    // The previous round left a filter's key open, so the parent is opened again before the next
    // child.
    registry_.OpenKey(kFiltersKey, false);
    if (!registry_.OpenSubKey(name, false)) continue;
    for (const QString& id : registry_.GetKeyNames()) filter->AddGroup(id);
  }
}

// Saving uses the registry reference, so the registry must still be alive when the set is
// destroyed.
TPropDefFilters::~TPropDefFilters() { Save(); }

TPropDefFilter* TPropDefFilters::Find(const QString& name) const {
  for (const auto& f : filters_)
    if (f->Name().compare(name, Qt::CaseInsensitive) == 0) return f.get();
  return nullptr;
}

// Does not look for an existing filter of that name; callers do so first.
TPropDefFilter* TPropDefFilters::Add(const QString& name) {
  return Append(std::make_unique<TPropDefFilter>(this, name));
}

// The vector holds pointers, so its growth does not move the filters and addresses handed out
// earlier stay valid.
TPropDefFilter* TPropDefFilters::Append(std::unique_ptr<TPropDefFilter> filter) {
  filters_.push_back(std::move(filter));
  return filters_.back().get();
}

void TPropDefFilters::Delete(const QString& name) {
  std::erase_if(filters_, [&](const auto& f) { return f->Name().compare(name, Qt::CaseInsensitive) == 0; });
}

QStringList TPropDefFilters::Names() const {
  QStringList names;
  for (const auto& f : filters_) names << f->Name();
  return names;
}

// The old key is removed first, otherwise deleted filters and IDs would come back at the next
// load. An ID is stored as a key of its own under the filter's key, with no value.
void TPropDefFilters::Save() {
  registry_.DeleteKey(kFiltersKey);
  registry_.OpenKey(kFiltersKey, true);
  for (const auto& f : filters_) {
    registry_.OpenKey(kFiltersKey, true);
    registry_.OpenSubKey(f->Name(), true);
    for (const QString& id : f->Groups()) {
      // Opening an ID's key moves away from the filter's key, so the path is walked from the top
      // for each ID.
      registry_.OpenKey(kFiltersKey, true);
      registry_.OpenSubKey(f->Name(), true);
      registry_.OpenSubKey(id, true);
    }
  }
}

bool ReadFilterFile(QIODevice& device, FilterFileContent& content) {
  QByteArray bytes;
  for (;;) {
    char buffer[4096];
    const qint64 got = device.read(buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) {
      // A read of zero bytes is the end only if nothing is left; otherwise it counts as a failed
      // read, so a partly read file is not accepted.
      if (device.isSequential() ? device.bytesAvailable() > 0 : !device.atEnd()) return false;
      break;
    }
    bytes.append(buffer, got);
  }
  QStringList lines = catalogue::FromCodePage1251(bytes).split('\n');
  // Removing the carriage return here lets files with plain LF line ends be read too.
  for (QString& line : lines)
    if (line.endsWith('\r')) line.chop(1);
  if (lines.size() < 2 || lines[0] != kFilterFileMarker) return false;
  content.name = lines[1].trimmed();
  if (content.name.isEmpty()) return false;
  content.ids.clear();
  // A file with the IDs A and B ends in a line break, so the rest is "A\nB\n"; trimming leaves
  // "A\nB" and two IDs. Without it an empty third ID would appear.
  QString rest = lines.mid(2).join('\n');
  while (!rest.isEmpty() && rest.back().isSpace()) rest.chop(1);
  // Splitting an empty string would give one empty ID, so a filter without groups skips it.
  if (!rest.isEmpty()) content.ids = rest.split('\n');
  return true;
}

// Matches what ReadFilterFile expects: marker, name, then one ID per line. A filter without groups
// gives two lines.
QByteArray FilterFileBytes(const TPropDefFilter& filter) {
  QByteArray bytes = catalogue::ToCodePage1251(kFilterFileMarker) + "\r\n";
  bytes += catalogue::ToCodePage1251(filter.Name()) + "\r\n";
  for (const QString& id : filter.Groups()) bytes += catalogue::ToCodePage1251(id) + "\r\n";
  return bytes;
}

QString WriteFilterFile(const QString& path, const TPropDefFilter& filter) {
  return veltrano::writeFileAtomically(path, FilterFileBytes(filter));
}

}  // namespace properties

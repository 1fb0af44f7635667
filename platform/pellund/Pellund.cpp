/*
 * Implements the owning trees of attributes and result objects that requests and responses carry,
 * and the conversion of attribute text to numbers and booleans. A value is stored as text, so a
 * typed read parses it and a typed write formats it. Teardown moves children into a flat work
 * list, so nesting depth does not reach the call stack. Absent names are added, reported as null
 * or raised as PellundError, depending on the method and on allowMissing_.
 */
#include "platform/pellund/Pellund.h"

#include <QLocale>

namespace pellund {
namespace {

// With 3 items, 0 to 2 pass while -1 and 3 throw, so callers can cast the index to size_t without
// wrapping.
void checkIndex(int index, int count) {
  if (index < 0 || index >= count)
    throw PellundError(QString("Индекс %1 вне списка (элементов: %2)").arg(index).arg(count));
}

// Number texts read with a comma or a point as decimal separator.
QString pointed(const QString& text) {
  QString t = text.trimmed();
  t.replace(QChar(','), QChar('.'));
  return t;
}

}  // namespace

// Trees may be deeper than the stack allows recursion, so they are taken
// apart level by level.
IBOAttributeCollection::~IBOAttributeCollection() { Clear(); }

void IBOAttributeCollection::Clear() {
  std::vector<std::unique_ptr<IBOAttribute>> pending = std::move(items_);
  items_.clear();
  while (!pending.empty()) {
    std::unique_ptr<IBOAttribute> a = std::move(pending.back());
    pending.pop_back();
    // Children join the work list before their parent is destroyed at the end of the round, so its
    // destructor finds an empty collection and goes no deeper.
    for (auto& child : a->attributes_.items_) pending.push_back(std::move(child));
    a->attributes_.items_.clear();
  }
}

void IBOAttributeCollection::Delete(int index) {
  checkIndex(index, Count());
  std::unique_ptr<IBOAttribute> a = std::move(items_[size_t(index)]);
  items_.erase(items_.begin() + index);
  a->attributes_.Clear();
}

IBOAttribute* IBOAttributeCollection::Item(int index) const {
  checkIndex(index, Count());
  return items_[size_t(index)].get();
}

IBOAttribute* IBOAttributeCollection::Find(const QString& name) const {
  for (const auto& a : items_)
    if (a->Name().compare(name, Qt::CaseInsensitive) == 0) return a.get();
  return nullptr;
}

IBOAttribute* IBOAttributeCollection::ItemByName(const QString& name) {
  if (IBOAttribute* a = Find(name)) return a;
  if (!allowMissing_) throw PellundError(QString("Атрибут \"%1\" не найден").arg(name));
  return Add(name);
}

// The pointer survives later growth of the vector, which moves the unique_ptrs and not the
// attributes.
IBOAttribute* IBOAttributeCollection::Add(const QString& name, const QString& value) {
  items_.push_back(std::make_unique<IBOAttribute>(name, value));
  return items_.back().get();
}

// Not a pure read: an absent name is added as an empty attribute while allowMissing_ is on.
QString IBOAttributeCollection::Values(const QString& name) { return ItemByName(name)->Value(); }

void IBOAttributeCollection::SetValues(const QString& name, const QString& value) {
  ItemByName(name)->SetValue(value);
}

void IBOAttributeCollection::ResponseCountReset(int count) {
  // Backwards, so a deletion does not shift the entries still to be visited. For Count, Name,
  // COUNT and a count of 5, indexes 2 and 0 go, and Name, Count=5 remain.
  for (int i = Count() - 1; i >= 0; --i)
    if (items_[size_t(i)]->Name().compare(QLatin1String("Count"), Qt::CaseInsensitive) == 0) Delete(i);
  if (count > 0) Add(QStringLiteral("Count"), QString::number(count));
}

// "1,5" and "1.5" both give 1.5; "1,234.5" turns into "1.234.5" and throws, as does an empty text.
double IBOAttribute::AsFloat() const {
  bool ok = false;
  const double v = pointed(value_).toDouble(&ok);
  if (!ok) throw PellundError(QString("\"%1\" не является числом").arg(value_));
  return v;
}

void IBOAttribute::SetAsFloat(double value) {
  QString t = QString::number(value, 'g', QLocale::FloatingPointShortest);
  t.replace(QChar('.'), QLocale::system().decimalPoint());
  value_ = t;
}

int IBOAttribute::AsInteger() const {
  bool ok = false;
  // No fraction is accepted: "12" gives 12, while "12.0" or a number beyond int throws.
  const int v = value_.trimmed().toInt(&ok);
  if (!ok) throw PellundError(QString("\"%1\" не является целым числом").arg(value_));
  return v;
}

void IBOAttribute::SetAsInteger(int value) { value_ = QString::number(value); }

bool IBOAttribute::AsBoolean() const {
  const QString t = value_.trimmed();
  if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  // After the two words, numbers decide: "-1" and "0,5" are true, "0,0" is false, and an empty
  // text throws.
  const double v = pointed(t).toDouble(&ok);
  if (!ok) throw PellundError(QString("\"%1\" не является логическим значением").arg(value_));
  return v != 0.0;
}

void IBOAttribute::SetAsBoolean(bool value) { value_ = value ? QStringLiteral("1") : QStringLiteral("0"); }

IBOAttribute* IBOAttribute::Attribute(const QString& name) {
  // Find and Add are used directly, so the collection's allowMissing_ has no say here.
  if (IBOAttribute* a = attributes_.Find(name)) return a;
  return attributes_.Add(name);
}

IBOObjectCollection::~IBOObjectCollection() { Clear(); }

void IBOObjectCollection::Clear() {
  std::vector<std::unique_ptr<IBOObject>> pending = std::move(items_);
  items_.clear();
  while (!pending.empty()) {
    std::unique_ptr<IBOObject> o = std::move(pending.back());
    pending.pop_back();
    // Only nested objects are queued; an object's attributes are taken apart by their own
    // collection's destructor when the object dies.
    for (auto& child : o->objects_.items_) pending.push_back(std::move(child));
    o->objects_.items_.clear();
  }
}

void IBOObjectCollection::Delete(int index) {
  checkIndex(index, Count());
  std::unique_ptr<IBOObject> o = std::move(items_[size_t(index)]);
  items_.erase(items_.begin() + index);
  o->objects_.Clear();
}

IBOObject* IBOObjectCollection::Item(int index) const {
  checkIndex(index, Count());
  return items_[size_t(index)].get();
}

IBOObject* IBOObjectCollection::Add(const QString& classId, const QString& objectId,
                                    const QString& displayName) {
  items_.push_back(std::make_unique<IBOObject>(classId, objectId, displayName));
  return items_.back().get();
}

IBOAttribute* IBOObject::Attribute(const QString& name) {
  if (IBOAttribute* a = attributes_.Find(name)) return a;
  return attributes_.Add(name);
}

}  // namespace pellund

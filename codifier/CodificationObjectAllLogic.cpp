/*
 * Lists the codes of one codification table as sorted rows, filters and labels them, and applies
 * the outcome of in-place editing to the current code. The constructor runs Build once to fill
 * all_ and sections_ from the table's links and codes. Rows then drops deleted codes and applies
 * the section filter without rebuilding, while Check walks the table again and so also sees codes
 * that have no row.
 */
#include "codifier/CodificationObjectAllLogic.h"

#include <algorithm>

#include "codifier/CodificationCommon.h"
#include "codifier/CodificationDeleteLogic.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"

namespace codifier {

namespace {

const char kDuplicates[] = "Дубликаты кода недопустимы !";

// A missing item counts as hidden, so a false answer also means the pointer can be dereferenced.
bool hidden(TCodificationAttributeItem* item) { return !item || item->Get_Hidden(); }

// Every code of the table in memory, new ones included.
template <class F>
void forEachCode(TCodificationTable* table, F&& f) {
  for (auto* l : table->Get_CodificationObjectInTable()) {
    auto* link = static_cast<TCodificationObjectInTable*>(l);
    // Codes under a deleted link are passed over even when they are not marked deleted themselves.
    if (link->isDeleted()) continue;
    for (auto* c : link->Get_CodificationCode())
      if (!c->isDeleted()) f(static_cast<TCodificationCode*>(c));
  }
}

}  // namespace

// The table must not be null, as it is read here; its attribute may be. newCode counts only
// together with a code.
CodificationObjectAllLogic::CodificationObjectAllLogic(TCodificationTable* table, bo::BusinessObject* object,
                                                       TCodificationCode* code, bool newCode, bool selectMode)
    : table_(table),
      attribute_(table->Get_attribute()),
      object_(object),
      current_(code),
      newCode_(newCode && code),
      selectMode_(selectMode),
      codeSize_(table->Get_CodeSize()) {
  Build();
}

void CodificationObjectAllLogic::Build() {
  auto* topic = attribute_ ? attribute_->Get_codificationTopic() : nullptr;
  auto* grouping = topic ? topic->GetGroupingAttribute() : nullptr;
  // Slot 0 always exists, even as null, so the section sort below can start at begin() + 1 and
  // leave this entry first.
  sections_ = {grouping ? grouping->GetHiddenItem() : nullptr};
  // Sorted without regard to case; the first of equal keys stays.
  auto less = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
  std::vector<std::pair<QString, Row>> sorted;
  forEachCode(table_, [&](TCodificationCode* code) {
    auto* link = code->Get_inTable();
    auto* object = link ? link->Get_nameAbleObject() : nullptr;
    if (object_ && object != object_) return;
    auto* section = code->Get_groupingItem();
    const QString sectionText = section ? section->Get_ItemValue() : QString();
    // The header's key is the bare section text, a prefix of its codes' keys, so it sorts ahead of
    // them.
    if (!hidden(section) && std::find(sections_.begin(), sections_.end(), section) == sections_.end()) {
      sections_.push_back(section);
      sorted.push_back({sectionText, Row{nullptr, section}});
    }
    auto* value = code->Get_attributeItem();
    // Section "Steel", object "Bolt", value "M8" and code "07" give the key "SteelBoltM807". The
    // key uses the object's name, while Text shows its display name.
    sorted.push_back({sectionText + (object ? object->Get_Name() : QString()) +
                          (value ? value->Get_ItemValue() : QString()) + code->Get_Code(),
                      Row{code, section}});
  });
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const auto& a, const auto& b) { return less(a.first, b.first); });
  // The sections in the order of their headers.
  std::stable_sort(sections_.begin() + 1, sections_.end(),
                   [&](auto* a, auto* b) { return less(a->Get_ItemValue(), b->Get_ItemValue()); });
  all_.clear();
  // A row stays only when its key is greater than the one before it: of "a", "A", "b" the rows of
  // "a" and "b" remain.
  for (size_t i = 0; i < sorted.size(); ++i)
    if (i == 0 || less(sorted[i - 1].first, sorted[i].first)) all_.push_back(sorted[i].second);
}

QString CodificationObjectAllLogic::Caption() const { return GetTopicText(4, table_->Get_Topic()); }
QString CodificationObjectAllLogic::TableTitle() const { return GetTopicText(2, table_->Get_Topic()); }

std::vector<CodificationObjectAllLogic::Column> CodificationObjectAllLogic::Columns() const {
  bool values = false;
  if (attribute_)
    for (auto* i : attribute_->Get_items())
      values = values || !static_cast<TCodificationAttributeItem*>(i)->Get_Hidden();
  if (values) return {Column::Object, Column::Value, Column::Code};
  return {Column::Object, Column::Code};
}

QString CodificationObjectAllLogic::ColumnTitle(Column column) const {
  switch (column) {
    case Column::Object:
      return GetTopicText(5, table_->Get_Topic());
    case Column::Value:
      return attribute_ ? attribute_->Get_Name() : QString();
    case Column::Code:
      return GetTopicText(1, table_->Get_Topic());
  }
  return {};
}

double CodificationObjectAllLogic::ColumnShare(Column column) const {
  return column == Column::Code ? 0.6 : 1.0;
}

std::vector<CodificationObjectAllLogic::Row> CodificationObjectAllLogic::Rows() const {
  std::vector<Row> out;
  for (const Row& row : all_) {
    if (row.code && row.code->isDeleted()) continue;
    // With the filter on, headers are left out, and with no section chosen no row passes.
    if (filter_ && (row.header() || !filterSection_ || row.section != filterSection_)) continue;
    out.push_back(row);
  }
  return out;
}

QString CodificationObjectAllLogic::SectionCaption(TCodificationAttributeItem* section) const {
  return hidden(section) ? QStringLiteral("(Без раздела)") : section->Get_ItemValue();
}

QString CodificationObjectAllLogic::Text(const Row& row, Column column) const {
  if (row.header()) return column == Column::Object ? row.section->Get_ItemValue() : QString();
  switch (column) {
    case Column::Object: {
      auto* link = row.code->Get_inTable();
      auto* object = link ? link->Get_nameAbleObject() : nullptr;
      const QString name = object ? object->Get_DisplayName() : QString();
      return hidden(row.section) ? name : QStringLiteral("    ") + name;
    }
    case Column::Value: {
      auto* value = row.code->Get_attributeItem();
      return hidden(value) ? QString() : value->Get_ItemValue();
    }
    case Column::Code:
      return row.code->Get_Code();
  }
  return {};
}

bool CodificationObjectAllLogic::Red(const Row& row) const {
  return row.code && row.code->Get_Code().size() != table_->Get_CodeSize();
}

// The current code may keep its own text. If it alone holds "07", same is 1 and own is true,
// giving 0; if a second code also holds "07", same is 2, giving 1. The comparison is
// case-sensitive, unlike the sorting.
int CodificationObjectAllLogic::Check(const QString& text) const {
  int same = 0;
  bool own = false;
  forEachCode(table_, [&](TCodificationCode* code) {
    if (code->Get_Code() != text) return;
    ++same;
    own = own || code == current_;
  });
  if (same == 0) return 0;
  return same == 1 && own ? 0 : 1;
}

void CodificationObjectAllLogic::Result(const QString& text, bool cancelled) {
  if (!current_) return;
  if (!cancelled) {
    // Writing a text ends the pending state, so a later Esc no longer deletes the code.
    current_->Set_Code(text);
    newCode_ = false;
    return;
  }
  if (newCode_) {
    newCode_ = false;
    // current_ is cleared before the deletion, so it does not point to a code that is going away.
    auto* code = current_;
    current_ = nullptr;
    DeleteTableCode(code);
    return;
  }
  if (Check(current_->Get_Code()) != 0) core::ShowError(QString::fromUtf8(kDuplicates));
}

void CodificationObjectAllLogic::DeleteCurrent() {
  if (!current_) return;
  uikit::windowOpener().call(kDeleteCodificationCode, current_);
  // The code may still exist after the call, so its deleted flag decides whether current_ is
  // dropped.
  if (current_->isDeleted()) current_ = nullptr;
}

}  // namespace codifier

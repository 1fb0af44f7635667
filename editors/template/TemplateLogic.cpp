/*
 * Keeps a designation template as two parallel lists, slots_ for the geometry and fields_ for the
 * stored fields, where one index means the same field in both. The constructor walks the stored
 * fields from the one built on no other, and adding or deleting a field changes both lists
 * together. The selected index decides which actions are enabled and what a new field is built on.
 * Copying fills a spare field and a property pointer beside it, which pasting writes onto the
 * selected field. Panel and status bar texts go through shownType(), so a property field without
 * its property reads as text.
 */
#include "editors/template/TemplateLogic.h"

#include <algorithm>

#include "catalogue/Designation.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/Undo.h"

namespace editors {

int& LastFieldType() {
  static int type = ftText;
  return type;
}

// The enum value is the index, so kNames must keep the order of TemplateAction: Line is 4 and
// gives "ActionLine".
const char* TemplateActionName(TemplateAction action) {
  static const char* const kNames[] = {"ActionNone",     "ActionCenterRight", "ActionTop",
                                       "ActionBottom",   "ActionLine",        "ActionDelete",
                                       "ActionProperty", "ActionCopy",        "ActionPaste"};
  return kNames[int(action)];
}

namespace {
const QString kUnknown = QStringLiteral("?");

// Takes the first field built on no other; null when the pattern has none, which leaves the
// template without slots.
TFieldDef* baseField(TDesignationPattern* pattern) {
  auto fields = pattern->Get_fieldDef();
  for (int i = 0; i < fields.Count(); ++i)
    if (!fields.GetItem(i)->Get_basedOn()) return fields.GetItem(i);
  return nullptr;
}
}  // namespace

// Alignment and the base link are left out, so a paste changes what a field holds but not its
// place in the template.
void CopyFieldMembers(TFieldDef* from, TFieldDef* to) {
  to->Set_FieldType(from->Get_FieldType());
  to->Set_Expression(from->Get_Expression());
  to->Set_Status(from->Get_Status());
  to->Set_GroupIndex(from->Get_GroupIndex());
  to->Set_Prefix(from->Get_Prefix());
}

TemplateLogic::TemplateLogic(TDesignationPattern* pattern, const catalogue::TEnvList& env, int boxHeight,
                             bool editable)
    : pattern_(pattern), env_(env), boxHeight_(boxHeight), editable_(editable) {
  if (!pattern_) return;
  if (TFieldDef* base = baseField(pattern_)) build(base, -1);
  // build() adds the base field first, so index 0 is the base; without slots nothing is selected.
  select(count() > 0 ? 0 : -1);
}

TemplateLogic::~TemplateLogic() = default;

// Goes depth first and adds a field before those built on it, since each child needs its base's
// index. With B and C built on A, and D on B, the indexes are A 0, B 1, D 2, C 3.
void TemplateLogic::build(TFieldDef* field, int base) {
  if (editable_ && field->Get_FieldType() == ftProperty && !field->Get_propDef()) {
    field->Set_FieldType(ftText);
    field->Set_Expression(kUnknown);
  }
  const int alignment = base < 0 ? int(tmpl::AlignBase) : field->Get_Alignment();
  const int index = tmpl::AddSlot(slots_, base, alignment, field->Get_FieldType() == ftLine, boxHeight_);
  fields_.push_back(field);
  auto built = field->Get_baseTo();
  // The children are gathered before the recursion, so nothing build() writes to a field can
  // disturb the walk over them.
  std::vector<TFieldDef*> children;
  for (int i = 0; i < built.Count(); ++i) children.push_back(built.GetItem(i));
  for (TFieldDef* child : children) build(child, index);
}

int TemplateLogic::indexOf(TFieldDef* field) const {
  const auto it = std::find(fields_.begin(), fields_.end(), field);
  return it == fields_.end() ? -1 : int(it - fields_.begin());
}

// An index out of range clears the selection: with three slots, 3 gives -1.
void TemplateLogic::select(int index) { selected_ = index >= 0 && index < count() ? index : -1; }

bool TemplateLogic::enabled(TemplateAction action, bool pageActive) const {
  // Without a selection s is null, which disables all actions but None; None is enabled only while
  // the template has no slots.
  const tmpl::Slot* s = selected_ >= 0 ? &slot(selected_) : nullptr;
  const bool field = s && !s->line;
  switch (action) {
    case TemplateAction::None:
      return count() == 0;
    case TemplateAction::CenterRight:
      return s && tmpl::CanBuild(*s, tmpl::AlignRight, false);
    case TemplateAction::Top:
      return s && tmpl::CanBuild(*s, tmpl::AlignTop, false);
    case TemplateAction::Bottom:
      return s && tmpl::CanBuild(*s, tmpl::AlignBottom, false);
    case TemplateAction::Line:
      return s && tmpl::CanBuild(*s, tmpl::AlignRight, true);
    case TemplateAction::Delete:
      return s && pageActive;
    case TemplateAction::Property:
    case TemplateAction::Copy:
      return field;
    case TemplateAction::Paste:
      return field && hasCopy();
  }
  return false;
}

bool TemplateLogic::visible(TemplateAction action, bool editingMode) const {
  return action == TemplateAction::Property || (editingMode && editable_);
}

int TemplateLogic::addField(int type, int alignment) {
  auto* field = pattern_->system().create<TFieldDef>();
  field->Set_designationPattern(pattern_);
  field->Set_FieldType(type);
  field->Set_Alignment(alignment);
  TFieldDef* base = selectedField();
  if (base) field->Set_basedOn(base);
  // The selection is still the base here; select() moves it to the new field only after both lists
  // have grown. AddSlot and push_back must stay paired, or the indexes of slots_ and fields_ drift
  // apart.
  const int index = tmpl::AddSlot(slots_, base ? selected_ : -1, alignment, type == ftLine, boxHeight_);
  fields_.push_back(field);
  tmpl::Relayout(slots_);
  select(index);
  return index;
}

int TemplateLogic::addFieldFor(TemplateAction action) {
  switch (action) {
    case TemplateAction::None:
      return addField(LastFieldType(), tmpl::AlignBase);
    case TemplateAction::CenterRight:
      return addField(LastFieldType(), tmpl::AlignRight);
    case TemplateAction::Top:
      return addField(LastFieldType(), tmpl::AlignTop);
    case TemplateAction::Bottom:
      return addField(LastFieldType(), tmpl::AlignBottom);
    case TemplateAction::Line:
      return addField(ftLine, tmpl::AlignRight);
    default:
      return -1;
  }
}

std::vector<int> TemplateLogic::branch(int index) const {
  std::vector<int> out{index};
  const std::vector<int> built = tmpl::BuiltOn(slots_, index);
  out.insert(out.end(), built.begin(), built.end());
  return out;
}

// Works in two phases: the stored fields go first, inside a transaction, and the lists follow only
// after the commit. A failure therefore leaves slots_, fields_ and the selection untouched.
void TemplateLogic::deleteBranch(int index) {
  if (index < 0 || index >= count()) return;
  std::vector<int> gone = branch(index);
  // All or nothing: a field that cannot go takes the ones deleted before it
  // back, and the template keeps every slot.
  bo::UndoHandler& undo = pattern_->system().undoHandler();
  undo.startTransaction();
  try {
    // Deepest first: a field's own deletion would take its branch along.
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) fields_[size_t(*it)]->Delete();
  } catch (...) {
    undo.rollbackTransaction();
    throw;
  }
  undo.commitTransaction();
  // Erasing from the highest index down keeps the remaining indexes valid. For 1 and 3, erasing 1
  // first would move the old 3 to 2.
  std::sort(gone.begin(), gone.end());
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) fields_.erase(fields_.begin() + *it);
  tmpl::RemoveBranch(slots_, index, selected_);
}

void TemplateLogic::copy() {
  TFieldDef* from = selectedField();
  // Checked before discardCopy(), so copying with nothing selected keeps the earlier copy.
  if (!from) return;
  discardCopy();
  copy_ = pattern_->system().create<TFieldDef>();
  copy_->DirtyStatus = 1;  // a clipboard, never stored
  CopyFieldMembers(from, copy_);
  copiedProperty_ = from->Get_propDef();
}

void TemplateLogic::paste() {
  TFieldDef* to = selectedField();
  if (!to || !copy_) return;
  CopyFieldMembers(copy_, to);
  // The link is written only when it differs; a null copiedProperty_ clears the target's property.
  if (to->Get_propDef() != copiedProperty_) to->Set_propDef(copiedProperty_);
}

void TemplateLogic::discardCopy() {
  if (!copy_) return;
  // The members are cleared before Delete(), so hasCopy() is already false if the deletion raises
  // an error.
  TFieldDef* copy = copy_;
  copy_ = nullptr;
  copiedProperty_ = nullptr;
  copy->Delete();
}

int TemplateLogic::shownType(int index) const {
  TFieldDef* f = field(index);
  const int type = f->Get_FieldType();
  return type == ftProperty && !f->Get_propDef() ? int(ftText) : type;
}

QString TemplateLogic::typeInfo() const {
  if (selected_ < 0) return {};
  static const char* const kTypes[] = {"Атрибут", "Свойство", "Спец.символ", "Текст"};
  const int type = shownType(selected_);
  // kTypes follows FieldType 0 to 3; a line is 4, falls outside and gives an empty text.
  return type >= 0 && type < 4 ? QString::fromUtf8(kTypes[type]) : QString();
}

QString TemplateLogic::fieldInfo() const {
  if (selected_ < 0) return {};
  TFieldDef* f = field(selected_);
  switch (shownType(selected_)) {
    case ftAttribute: {
      const catalogue::TEnvItem* item = env_.GetItem(env_.IndexOfExpression(f->Get_Expression()));
      return item ? item->caption : kUnknown;
    }
    case ftProperty:
      return f->Get_propDef() ? f->Get_propDef()->Get_DisplayName() : kUnknown;
    case ftText:
      // A property field without its property arrives here too, because shownType() reports it as
      // text; its own expression is not shown.
      return f->Get_FieldType() == ftProperty ? kUnknown : f->Get_Expression();
    default:
      return {};
  }
}

QString TemplateLogic::panelText(int index) const {
  TFieldDef* f = field(index);
  switch (shownType(index)) {
    case ftAttribute: {
      const catalogue::TEnvItem* item = env_.GetItem(env_.IndexOfExpression(f->Get_Expression()));
      return item ? item->caption : kUnknown;
    }
    case ftProperty:
      // Needs no null check: shownType() answers ftProperty only when the property is there. The
      // panel shows the name, the status bar the display name.
      return f->Get_propDef()->Get_Name();
    case ftSymbol:
      return catalogue::ParseFontSpec(f->Get_Expression()).character;
    case ftText:
      return f->Get_FieldType() == ftProperty ? kUnknown : f->Get_Expression();
    default:
      return {};
  }
}

std::vector<TPropDef*> TemplateLogic::usedProperties() const {
  std::vector<TPropDef*> out;
  if (!pattern_) return out;
  auto fields = pattern_->Get_fieldDef();
  for (int i = 0; i < fields.Count(); ++i) {
    TFieldDef* f = fields.GetItem(i);
    if (f->Get_FieldType() != ftProperty || !f->Get_propDef()) continue;
    // The linear search keeps each definition once, in the order of first use.
    if (std::find(out.begin(), out.end(), f->Get_propDef()) == out.end()) out.push_back(f->Get_propDef());
  }
  return out;
}

void TemplateLogic::setBoxHeight(int boxHeight) {
  boxHeight_ = boxHeight;
  for (tmpl::Slot& s : slots_)
    if (s.base < 0) {
      const tmpl::Rect at = tmpl::BaseFieldRect(boxHeight);
      s.rect.left = at.left;
      s.rect.top = at.top;
    }
  tmpl::Relayout(slots_);
}

void TemplateLogic::moveBase(int dx, int dy) { tmpl::MoveBase(slots_, dx, dy); }

}  // namespace editors

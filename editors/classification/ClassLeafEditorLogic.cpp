/*
 * Holds the rules for editing a classification object: which values appear under which category,
 * when its catalogue object may be bound or unbound, and how its code is passed on. Edits and
 * unbinding take effect at once, and each is followed by refreshPrototype, which drops a binding
 * that no longer fits the outside class. Only the code waits for the end: ok sets a flag, and
 * close then calls synchronise if the box is ticked.
 */
#include "editors/classification/ClassLeafEditorLogic.h"

#include <algorithm>

#include "catalogue/Categories.h"
#include "catalogue/LegacyDispatcher.h"
#include "catalogue/Session.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectList.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace editors {

namespace rs {
inline constexpr char NoCode[] = "Отсутствует код материала";
inline constexpr char ReplaceCode[] =
    "Связанный объект имеет код материала.||Заменить его значение кодом материала внешнего классификатора?";
}  // namespace rs

// The outside class at opening is remembered so that refreshPrototype can notice a later change.
ClassLeafEditorLogic::ClassLeafEditorLogic(int mode, TClassificationLeaf* leaf)
    : mode_(mode), leaf_(leaf), classID_(leaf ? leaf->Get_ExtClassID() : QString()) {}

bool ClassLeafEditorLogic::infoMode() const { return mode_ == core::EditInfo; }

QString ClassLeafEditorLogic::caption() const { return core::FixLineBreaks(core::EditModeCaption(mode_)); }

std::vector<TExternalPropDefCategory*> ClassLeafEditorLogic::categories() const {
  std::vector<TExternalPropDefCategory*> out;
  for (bo::BusinessObject* o : bo::ObjectList(leaf_->system(), TExternalPropDefCategory::staticClassInfo()))
    out.push_back(static_cast<TExternalPropDefCategory*>(o));
  // By priority; the members come from the outside library, so the order
  // is made here rather than by a query on the database.
  std::stable_sort(out.begin(), out.end(),
                   [](auto* a, auto* b) { return a->Get_Priority() < b->Get_Priority(); });
  return out;
}

// Collects the object's values whose definition belongs to the category; a value without a
// definition is left out. The sort key joins priority and name into one text, so priority 10 with
// the name Length gives "10Length", ahead of "9Height". Equal keys keep the object's own order.
std::vector<TExternalProp*> ClassLeafEditorLogic::propertiesOf(TExternalPropDefCategory* category) const {
  std::vector<std::pair<QString, TExternalProp*>> keyed;
  for (bo::BusinessObject* o : leaf_->Get_externalProp()) {
    auto* property = static_cast<TExternalProp*>(o);
    TExternalPropDef* definition = property->Get_externalPropDef();
    // Priority as text, then name: "10" before "9", as the classifier lists them.
    if (definition && definition->Get_category() == category)
      keyed.emplace_back(QString::number(definition->Get_Priority()) + definition->Get_Name(), property);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TExternalProp*> out;
  for (const auto& k : keyed) out.push_back(k.second);
  return out;
}

QString ClassLeafEditorLogic::categoryName(TExternalPropDefCategory* category) {
  return category ? category->Get_Name() : QString();
}

QString ClassLeafEditorLogic::propertyName(TExternalProp* property) {
  TExternalPropDef* definition = property ? property->Get_externalPropDef() : nullptr;
  return definition ? definition->Get_Name() : QString();
}

QString ClassLeafEditorLogic::propertyText(TExternalProp* property) {
  return property ? property->Get_Display() : QString();
}

bool ClassLeafEditorLogic::updateEnabled(TExternalProp* property) const { return !infoMode() && property; }

void ClassLeafEditorLogic::update(TExternalProp* property) {
  if (!updateEnabled(property)) return;
  uikit::windowOpener().call(kEditExternalProp, property, true);
  // A new object or one with unsaved changes is not read again. The reread must come before
  // refreshPrototype, which compares the outside class and would otherwise look at the value held
  // before it.
  if (bo::PersistenceMapper* mapper = catalogue::SessionOf(leaf_).mapper;
      mapper && !leaf_->isNew() && leaf_->state() == bo::BusinessObject::State::Clean)
    mapper->reread({leaf_});
  refreshPrototype();
}

TPropHavingObject* ClassLeafEditorLogic::prototype() const { return leaf_->Get_protoType(); }

QString ClassLeafEditorLogic::prototypeText() const {
  TPropHavingObject* p = prototype();
  return p ? p->Get_DisplayName() : QString();
}

int ClassLeafEditorLogic::prototypePicture() const {
  TPropHavingObject* p = prototype();
  // Null is tested first, because the cast of a null pointer also gives null and would be taken
  // for the third kind.
  return !p ? 0 : dynamic_cast<TMaterial*>(p) ? 1 : 2;
}

bool ClassLeafEditorLogic::browseEnabled() const {
  // Upper case makes the comparison ignore case: "Material" passes as well as "MATERIAL".
  const QString id = leaf_->Get_ExtClassID().toUpper();
  return !infoMode() && (id == u"MATERIAL" || id == u"SORTAMENTEX");
}

bool ClassLeafEditorLogic::unbindEnabled() const { return !infoMode() && prototype(); }

void ClassLeafEditorLogic::browse() {
  if (!browseEnabled()) return;
  uikit::windowOpener().call(mainwindow::kSelectForClassificationLeaf, leaf_);
  refreshPrototype();
}

void ClassLeafEditorLogic::unbind() {
  if (!unbindEnabled()) return;
  catalogue::TPrototypeCounter::SetPrototype(leaf_, nullptr);
  refreshPrototype();
}

// Does nothing while the class is the remembered one, so it can be called after every action. On a
// change the new class is stored and the binding removed once; an object bound afterwards stays
// until the class changes again.
void ClassLeafEditorLogic::refreshPrototype() {
  const QString id = leaf_->Get_ExtClassID();
  if (id == classID_) return;
  classID_ = id;
  catalogue::TPrototypeCounter::SetPrototype(leaf_, nullptr);
}

void ClassLeafEditorLogic::close() {
  // Without OK only the code transfer is skipped; a binding already removed by unbind is not
  // restored here.
  if (okFlag_ && !infoMode() && prototype() && sync_) synchronise();
}

// Hands the code to a bound material or sortament instance; for other kinds it does nothing. With
// code "A12", a prototype holding no code takes it without a question, one holding "A12" is left
// alone, and one holding "B7" changes only if the user agrees.
void ClassLeafEditorLogic::synchronise() {
  auto* material = dynamic_cast<TMaterial*>(prototype());
  auto* instance = dynamic_cast<TSortamentEx*>(prototype());
  if (!material && !instance) return;
  const QString code = leaf_->Get_Code();
  // An empty code never overwrites the prototype's; the user is warned and the dialog still
  // closes.
  if (code.isEmpty()) {
    core::ShowMessageBox(core::Msg(rs::NoCode), uikit::BoxIconWarning);
    return;
  }
  const QString held = material ? material->Get_Code() : instance->Get_Code();
  if (held == code) return;
  if (!held.isEmpty() && !core::AskWarningYesNo(core::Msg(rs::ReplaceCode))) return;
  if (instance) {
    instance->Set_Code(code);
    return;
  }
  material->Set_Code(code);
  // The code held before the write decides here, since the material's own is no longer empty. Only
  // a material getting its first code, with ability 0, is raised to 1 and marked applicable;
  // replacing a code leaves the ability as it was.
  if (held.isEmpty() && material->Get_Ability() == 0) {
    material->Set_Ability(1);
    catalogue::MarkMaterialApplicable(material);
  }
}

}  // namespace editors

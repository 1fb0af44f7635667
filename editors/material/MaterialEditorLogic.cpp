/*
 * Keeps the code and applicability typed in the material editor apart from the material until OK,
 * and applies the rules for its standard and substitutes. The constructor captures the values at
 * opening, writeValues puts the code into the material, and checkAtClose then looks for other
 * holders of that code. afterOk compares the material with the captured values to decide which
 * flags and categories must follow. On the cancel path noteCategoryChanges has to run before the
 * rollback, because afterCancel acts on what it found. Substitutes do not wait for OK: they are
 * added to and deleted from the model at once.
 */
#include "editors/material/MaterialEditorLogic.h"

#include <exception>

#include "catalogue/Categories.h"
#include "catalogue/LookUps.h"
#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace editors {

namespace rs {
inline constexpr char CodeTaken[] = "Такой код уже назначен !";
inline constexpr char AskDelete[] = "Удалить ?";
}  // namespace rs

namespace {

// The material picker of the catalogue window and its callbacks (event,
// object, in-out result): 0 the user chose, 5 may this be chosen.
using PickerCallback = mainwindow::TPickerCallback;
using mainwindow::kShowMaterialSelect;
constexpr int kPickerSelect = 0;
constexpr int kPickerCanSelect = 5;

// The codifier on one object.
using codifier::kShowCodifier;

// Tries displayName first and name second, and an empty result counts like a failed one. When
// neither gives text the answer is an empty string, so a caller building a list can get a blank
// entry.
QString displayName(bo::BusinessObject* object) {
  for (const char* member : {"displayName", "name"}) {
    try {
      const bo::ocl::Element e = bo::ocl::evaluate(object->system(), object, QString::fromLatin1(member));
      if (!e.value.toString().isEmpty()) return e.value.toString();
    } catch (const std::exception&) {
      // A member this object lacks or cannot read: the next one is tried.
    }
  }
  return {};
}

}  // namespace

MaterialEditorLogic::MaterialEditorLogic(int mode, TMaterial* material,
                                         const catalogue::WindowContext& context)
    : StandardEditorLogic(mode, material, QStringLiteral("GOST_MAT")), context_(context) {
  // Without a material the fields keep their defaults: no code, not applicable, nothing captured.
  if (!material) return;
  code_ = material->Get_Code();
  capturedAbility_ = material->Get_Ability();
  // Only the value 1 counts as applicable; any other stored value shows as unchecked.
  ability_ = capturedAbility_ == 1;
  capturedStandard_ = material->Get_gost_Mat();
  capturedCategory_ = material->Get_Category();
}

TMaterial* MaterialEditorLogic::material() const { return static_cast<TMaterial*>(object()); }

// Changes only the editor's own fields; the material gets the code in writeValues. Typing "12"
// ticks the box, and clearing the field or leaving only spaces unticks it, even if the user had
// ticked it before the code was typed.
void MaterialEditorLogic::setCode(const QString& code) {
  code_ = code;
  // A code makes the material applicable; without one the user decides.
  ability_ = !code.trimmed().isEmpty();
}

void MaterialEditorLogic::setAbilityChecked(bool on) {
  // Ignored while a code is present or in information mode, so the box cannot contradict setCode.
  if (abilityEnabled()) ability_ = on;
}

bool MaterialEditorLogic::abilityEnabled() const { return !infoMode() && code_.trimmed().isEmpty(); }

void MaterialEditorLogic::assignCode() {
  if (!codificationEnabled()) return;
  // The codifier names the material by its typed name, not the placeholder
  // of a new one; inside the editor's level, which a cancel takes back.
  catalogue::TUndoManager* levels = catalogue::GetUndoManager();
  if (material() && levels && levels->Level() >= 0 && !name().trimmed().isEmpty())
    material()->Set_Name(name().trimmed());
  // code_ is left as it is here. A code set on the material by the codifier has to come back
  // through setCode, or writeValues would put the older code_ over it.
  uikit::windowOpener().call(codifier::kShowCodifier, catalogue::SessionOf(material()), material());
}

TGOST_Mat* MaterialEditorLogic::standard() const { return material() ? material()->Get_gost_Mat() : nullptr; }

TGOST* MaterialEditorLogic::linkedStandard() const { return standard(); }

void MaterialEditorLogic::linkStandard(TGOST* document) {
  linkThrough(material(), &TMaterial::Set_gost_Mat, document);
}

// Evaluates the expression anew at each call, so the result follows additions and deletions
// without a cache. The string must stay equal to substitutesExpression() in the header, or the
// count behind the enabled states would differ from the rows in the grid.
std::vector<TSubstitution*> MaterialEditorLogic::substituteLinks() const {
  std::vector<TSubstitution*> out;
  if (!material()) return out;
  const bo::ocl::Element e =
      bo::ocl::evaluate(material()->system(), material(),
                        QStringLiteral("substitutesSubstitution->select(substitutes.visibleFlat)"));
  for (bo::BusinessObject* o : e.objects)
    if (auto* link = dynamic_cast<TSubstitution*>(o)) out.push_back(link);
  return out;
}

bool MaterialEditorLogic::addEnabled() const { return subObjectActionsEnabled(); }

bool MaterialEditorLogic::deleteEnabled() const {
  // The count comes last because it evaluates an expression over the model; the two flags settle
  // the usual refusals without it.
  return subObjectActionsEnabled() && substitutesPage_ && substituteCount() > 0;
}

// The cast turns null and objects of other classes, such as groups, into a refusal. The present
// substitutes are not filtered by visibleFlat here, so one that the grid hides is refused as well.
// Needs a material in the editor.
bool MaterialEditorLogic::canBeSubstitute(bo::BusinessObject* candidate) const {
  auto* other = dynamic_cast<TMaterial*>(candidate);
  if (!other || other == material()) return false;
  return !material()->Get_substitutes().Includes(other);
}

// Both callbacks refer to this object and to the local flag, so they may be called only until the
// picker call returns. The flag is set by a successful takeSubstitute, not by the mere choice, and
// a later refused choice does not clear it.
bool MaterialEditorLogic::addSubstitute() {
  if (!addEnabled()) return false;
  bool added = false;
  const PickerCallback canSelect = [this](int event, bo::BusinessObject* object, int& result) {
    // Only a refusal writes the result; for a permitted object the picker's preset stands.
    if (event == kPickerCanSelect && !canBeSubstitute(object)) result = 0;
  };
  // The choice is taken: the picker's result keeps its preset.
  const PickerCallback notify = [this, &added](int event, bo::BusinessObject* object, int&) {
    if (event == kPickerSelect && takeSubstitute(object)) added = true;
  };
  uikit::windowOpener().call(kShowMaterialSelect, catalogue::SessionOf(material()), 0,
                             material()->Get_partOf(), nullptr, canSelect, notify);
  return added;
}

bool MaterialEditorLogic::takeSubstitute(bo::BusinessObject* chosen) {
  // The question is asked again here, since a choice can arrive without the picker having asked
  // it. It also makes the static cast below valid, because a candidate that passed is a TMaterial.
  if (!canBeSubstitute(chosen)) return false;
  material()->Get_substitutes().Add(static_cast<TMaterial*>(chosen));
  return true;
}

// The user is asked only when the deletion is possible at all. Delete is called on the link, not
// on the substitute material, and after true the caller must not use the pointer again.
bool MaterialEditorLogic::deleteSubstitute(TSubstitution* link) {
  if (!deleteEnabled() || !link) return false;
  if (!core::AskYesNo(core::Msg(rs::AskDelete))) return false;
  link->Delete();
  return true;
}

void MaterialEditorLogic::showSubstitute(TSubstitution* link, quintptr client) {
  if (!link || !link->Get_substitutes()) return;
  uikit::windowOpener().call(kEditMaterial, int(core::EditInfo), link->Get_substitutes(), client);
}

// The description holds UTF-8 bytes, so this and setCondition have to convert in the same way or
// Cyrillic text would be garbled.
QString MaterialEditorLogic::condition(TSubstitution* link) {
  return link ? QString::fromUtf8(link->Get_Description()) : QString();
}

void MaterialEditorLogic::setCondition(TSubstitution* link, const QString& text) {
  // The comparison keeps a text that was shown but not edited from being written as a change.
  if (link && condition(link) != text) link->Set_Description(text.toUtf8());
}

void MaterialEditorLogic::noteCategoryChanges() {
  // Cleared first, so that an early return cannot leave the answer of an earlier call for
  // afterCancel.
  categoriesChanged_ = false;
  if (okFlag() || infoMode() || !material()) return;
  categoriesChanged_ = catalogue::HasDirtyObjectOfClasses(
      material()->system(), {&TCategories::staticClassInfo(), &TAdmCategory::staticClassInfo()});
}

void MaterialEditorLogic::writeValues() {
  // An empty field over a material without a code is no change: written,
  // it would be saved (and named in a conflict) as a change of "Код".
  const QString code = code_.trimmed();
  // Both sides are compared after trimming the typed text: "A1 " over a stored "A1" writes
  // nothing.
  if (code != material()->Get_Code()) material()->Set_Code(code);
}

bool MaterialEditorLogic::checkAtClose() {
  const QString code = code_.trimmed();
  // Having no code is no conflict, so any number of materials may be without one.
  if (code.isEmpty()) return true;
  // OK has written the code into this material already: it is no holder.
  std::vector<bo::BusinessObject*> holders = catalogue::CodeHolders(material()->system(), code);
  std::erase(holders, material());
  if (holders.empty()) return true;
  QStringList names;
  for (bo::BusinessObject* holder : holders) names << displayName(holder);
  // With holders named X and Y the message ends in "(X, Y)" on a line of its own, so the user can
  // find them.
  core::ShowError(
      core::FormatMsg(QStringLiteral("%s\n\n(%s)"), {core::Msg(rs::CodeTaken), names.join(", ")}));
  return false;
}

// Works by difference from the values at opening, so an OK without changes touches no standards or
// categories. Applicability is written first because the standard's branch below reads it back.
void MaterialEditorLogic::afterOk() {
  TMaterial* m = material();
  m->Set_Ability(ability_ ? 1 : 0);
  if (m->Get_Ability() != capturedAbility_) {
    if (m->Get_Ability() == 1)
      catalogue::MarkMaterialApplicable(m);
    else
      catalogue::UpdateMaterialApplicable(m);
  }
  if (m->Get_Category() != capturedCategory_) catalogue::PropagateMaterialCategories(m);
  TGOST_Mat* now = m->Get_gost_Mat();
  if (now != capturedStandard_) {
    // The new standard is handled here even if applicability stayed the same, since the first
    // branch is then skipped. Example: opened applicable with S1 and closed with S2, S2 is marked,
    // S1 goes through the unmarking and the category clean-up, and the material's categories are
    // propagated last.
    if (now) {
      if (m->Get_Ability() == 1)
        catalogue::MarkApplicable(now);
      else
        catalogue::UnmarkGostMatApplicable(now);
    }
    if (capturedStandard_) {
      catalogue::UnmarkGostMatApplicable(capturedStandard_);
      catalogue::DropUnusedGostMatCategories(capturedStandard_);
    }
    catalogue::PropagateMaterialCategories(m);
  }
}

void MaterialEditorLogic::afterCancel() {
  if (categoriesChanged_) catalogue::RefreshUserCategories();
  categoriesChanged_ = false;
}

namespace {
// The order is x, y, width, height, and both methods below pair these names with their arrays by
// index. Bounds of (100, 50, 800, 600) go to Left 100, Top 50, Width 800 and Height 600;
// reordering one side alone would mix them up.
const char* const kBounds[] = {"frmMaterialEditor.Left", "frmMaterialEditor.Top", "frmMaterialEditor.Width",
                               "frmMaterialEditor.Height"};
}  // namespace

std::optional<QRect> MaterialEditorLogic::savedBounds() const {
  try {
    core::TBORegistry& settings = context_.settings();
    if (!settings.OpenKey(QStringLiteral("\\startup\\self"), false)) return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
      // All four or none: one missing value gives up the whole rectangle instead of mixing saved
      // and default numbers.
      if (!settings.ValueExists(QLatin1String(kBounds[i]))) return std::nullopt;
      v[i] = settings.ReadInteger(QLatin1String(kBounds[i]), false, 0);
    }
    return QRect(v[0], v[1], v[2], v[3]);
  } catch (const std::exception&) {
    // A settings store that cannot be read keeps the designed bounds.
    return std::nullopt;
  }
}

void MaterialEditorLogic::saveBounds(const QRect& bounds) const {
  try {
    core::TBORegistry& settings = context_.settings();
    settings.OpenKey(QStringLiteral("\\startup\\self"), true);
    const int v[4] = {bounds.x(), bounds.y(), bounds.width(), bounds.height()};
    for (int i = 0; i < 4; ++i) settings.WriteInteger(QLatin1String(kBounds[i]), v[i]);
  } catch (const std::exception&) {
    // The bounds are a convenience: a store that cannot be written loses
    // them, the window closes all the same.
  }
}

}  // namespace editors

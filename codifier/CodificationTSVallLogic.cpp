/*
 * Backs a window that assigns codes to the typo-size values of one chosen sortament. Values, code
 * size and the duplicate check all work on that choice and give empty or zero results without one.
 * The filter flags and the locator take effect the next time a list is requested. An edited text
 * should pass Check before Result, which writes the code without testing for duplicates itself.
 */
#include "codifier/CodificationTSVallLogic.h"

#include <algorithm>

#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"

namespace codifier {

CodificationTSVallLogic::CodificationTSVallLogic(const catalogue::Session& session) : session_(session) {}

std::vector<TSortament*> CodificationTSVallLogic::Sortaments() const {
  if (!session_.mapper) return {};
  // The applicability form walks from instances to their sortaments, and asSet drops the repeats
  // that several instances of one sortament produce.
  return bo::ocl::objectsAs<TSortament>(bo::evaluateQuery(
      *session_.mapper, sortamentApplicability_
                            ? u"SortamentEx.allInstances.sortamentMaterial.sortament->asSet->orderby(name)"
                            : u"Sortament.allInstances->orderby(name)"));
}

void CodificationTSVallLogic::SetSortament(TSortament* sortament) { sortament_ = sortament; }

std::vector<TTypoSizeValue*> CodificationTSVallLogic::Values() const {
  if (!sortament_) return {};
  const char16_t* text =
      valueApplicability_
          ? (onlyAssigned_ ? u"sortamentMaterial.sortamentEx.typoSizeValue->select(codificationTSV<>nil)->"
                             u"asSet->orderby(itemKey)"
                           : u"sortamentMaterial.sortamentEx.typoSizeValue->asSet->orderby(itemKey)")
          : (onlyAssigned_ ? u"typoSizeValue->select(codificationTSV<>nil)->orderby(itemKey)"
                           : u"typoSizeValue->orderby(itemKey)");
  auto values = bo::ocl::objectsAs<TTypoSizeValue>(bo::ocl::evaluate(sortament_->system(), sortament_, text));
  // The locator matches any part of the text in either case, so "m1" keeps M10 and M12. The
  // query's order stays.
  if (!locator_.isEmpty())
    std::erase_if(values, [&](TTypoSizeValue* v) {
      return !v->Get_ItemValue().contains(locator_, Qt::CaseInsensitive);
    });
  return values;
}

int CodificationTSVallLogic::CodeSize() const { return sortament_ ? sortament_->Get_CodeSize() : 0; }

void CodificationTSVallLogic::SetCodeSize(int size) {
  if (sortament_) sortament_->Set_CodeSize(std::clamp(size, 1, 50));
}

QString CodificationTSVallLogic::CodeText(TTypoSizeValue* value) {
  auto* code = value ? value->Get_codificationTSV() : nullptr;
  return code ? code->Get_Code() : QString();
}

bool CodificationTSVallLogic::Red(TTypoSizeValue* value) const {
  auto* code = value ? value->Get_codificationTSV() : nullptr;
  // A value without a code is not marked. With a code size of 5, the code "0012" is marked for its
  // length of 4.
  return code && code->Get_Code().size() != CodeSize();
}

int CodificationTSVallLogic::Check(TTypoSizeValue* current, const QString& text) const {
  if (!sortament_) return 0;
  // Goes over the sortament's values themselves, not the filtered list, so a clash with a value
  // out of view is found too. The current value is skipped, so it can keep its own code.
  for (auto* v : sortament_->Get_typoSizeValue()) {
    auto* value = static_cast<TTypoSizeValue*>(v);
    if (value != current && value->Get_codificationTSV() && value->Get_codificationTSV()->Get_Code() == text)
      return 1;
  }
  return 0;
}

void CodificationTSVallLogic::Result(TTypoSizeValue* value, const QString& text, bool cancelled) {
  // Leaves before the creation below, so a cancel adds no empty code.
  if (cancelled || !value) return;
  auto* code = value->Get_codificationTSV();
  if (!code) {
    code = value->system().create<TCodificationTSV>();
    code->Set_typoSizeValue(value);
  }
  code->Set_Code(text);
}

bool CodificationTSVallLogic::DeleteEnabled(TTypoSizeValue* value) const {
  return value && value->Get_codificationTSV();
}

void CodificationTSVallLogic::DeleteCode(TTypoSizeValue* value) {
  if (DeleteEnabled(value)) uikit::windowOpener().call(kDeleteCodificationTSV, value->Get_codificationTSV());
}

}  // namespace codifier

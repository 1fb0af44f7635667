/*
 * Collects how one object's code is made up and opens objects in their editors. The constructor
 * takes the object's first group, that group's template group and one row per code link; the text
 * getters then read names and codes through these pointers and give an empty string where one is
 * missing. RouteOf and OpenInEditor are static and work on the object passed in, independent of
 * that collected state.
 */
#include "codifier/CodificationObjectInfoLogic.h"

#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace codifier {

namespace {

// The links of the object's codes, in template item order.
std::vector<TCodificationObjectCode*> codeLinks(TNameAbleObject* object) {
  // The object must not be null here; the constructor returns before this call when it is.
  const auto e = bo::ocl::evaluate(object->system(), object,
                                   u"codificationObject.codificationObjectCode->orderby(templateItem.num)");
  std::vector<TCodificationObjectCode*> out;
  // A result can arrive as a single object or in the list, so both are gathered.
  if (e.kind == bo::ocl::Element::Kind::Object && e.object)
    out.push_back(static_cast<TCodificationObjectCode*>(e.object));
  for (auto* o : e.objects) out.push_back(static_cast<TCodificationObjectCode*>(o));
  return out;
}

// Both casts fail on a null code, which therefore gives an empty text, as does a code of another
// kind.
QString valueOf(TCodificationAbsCode* code) {
  if (auto* tableCode = dynamic_cast<TCodificationCode*>(code)) {
    auto* value = tableCode->Get_attributeItem();
    return value && !value->Get_Hidden() ? value->Get_ItemValue() : QString();
  }
  if (auto* sizeCode = dynamic_cast<TCodificationTSV*>(code))
    if (auto* value = sizeCode->Get_typoSizeValue()) return value->Get_ItemValue();
  return {};
}

}  // namespace

CodificationObjectInfoLogic::CodificationObjectInfoLogic(TNameAbleObject* object) : object_(object) {
  if (!object_) return;
  auto groups = object_->Get_codificationGroup();
  // Further groups of the object are ignored; without one, both group pointers stay null.
  group_ = groups.Count() > 0 ? groups.GetItem(0) : nullptr;
  templateGroup_ = group_ ? group_->Get_templateGroup() : nullptr;
  for (auto* link : codeLinks(object_)) {
    auto* code = link->Get_codificationCode();
    auto* item = link->Get_templateItem();
    // A link without a code or template item still gets its row, with the missing parts left
    // empty.
    codes_.push_back(
        {code ? code->Get_Code() : QString(), item ? item->Get_DisplayName() : QString(), valueOf(code)});
  }
}

QString CodificationObjectInfoLogic::ObjectText() const {
  return object_ ? object_->Get_DisplayName() : QString();
}
QString CodificationObjectInfoLogic::StoredCode() const {
  return object_ ? object_->Get_PersistentCodificationCode() : QString();
}
QString CodificationObjectInfoLogic::TemplateCode() const {
  return object_ ? object_->Get_CodificationCode() : QString();
}
QString CodificationObjectInfoLogic::GroupName() const { return group_ ? group_->Get_FullName() : QString(); }
QString CodificationObjectInfoLogic::GroupCode() const { return group_ ? group_->Get_FullCode() : QString(); }
// The template is read from the template group, which need not be the object's own group.
QString CodificationObjectInfoLogic::TemplateName() const {
  auto* tmpl = templateGroup_ ? templateGroup_->Get_template() : nullptr;
  return tmpl ? tmpl->Get_Name() : QString();
}
QString CodificationObjectInfoLogic::TemplateGroupName() const {
  return templateGroup_ ? templateGroup_->Get_FullName() : QString();
}
QString CodificationObjectInfoLogic::TemplateGroupCode() const {
  return templateGroup_ ? templateGroup_->Get_FullCode() : QString();
}

void CodificationObjectInfoLogic::ShowObject() const { OpenInEditor(object_); }

// Group membership is tested first, so a material that belongs to a group goes to the window and
// not to its editor. A null object fails each cast and gives Nothing.
CodificationObjectInfoLogic::Route CodificationObjectInfoLogic::RouteOf(bo::BusinessObject* object) {
  auto* named = dynamic_cast<TNameAbleObject*>(object);
  if (named && named->Get_codificationGroup().Count() > 0) return Route::Window;
  if (dynamic_cast<TMaterial*>(object)) return Route::MaterialEditor;
  if (dynamic_cast<TShape*>(object)) return Route::ShapeEditor;
  return Route::Nothing;
}

// An object of another type, or null, opens nothing. The sortament editor takes the instance
// before the mode, the other two the mode first. Only a window that is not available is caught
// here; other exceptions reach the caller.
void CodificationObjectInfoLogic::OpenInEditor(bo::BusinessObject* object) {
  auto& opener = uikit::windowOpener();
  const int info = core::EditInfo;
  try {
    if (auto* material = dynamic_cast<TMaterial*>(object))
      opener.call(editors::kEditMaterial, info, material, 0);
    else if (auto* instance = dynamic_cast<TSortamentEx*>(object))
      opener.call(editors::kEditSortamentEx, instance, info, 0);
    else if (auto* shape = dynamic_cast<TShape*>(object))
      opener.call(editors::kEditShape, info, shape, 0);
  } catch (const uikit::WindowNotAvailable& e) {
    core::ShowError(veltrano::UserMessage(e));
  }
}

}  // namespace codifier

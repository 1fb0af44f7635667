// Linked into every program that links objsys_ocl (see CMakeLists.txt): the
// object core then derives members by their OCL texts through this library.
#include "platform/objsys/TextDerivation.h"
#include "platform/objsys/ocl/Ocl.h"

namespace bo::ocl {
namespace {

TextResult deriveByOcl(ObjectSystem& system, BusinessObject* self, QStringView text, Subscriber* subscriber) {
  Element e = evaluate(system, self, text, nullptr, subscriber);
  TextResult r;
  switch (e.kind) {
    case Element::Kind::Value:
      r.kind = TextResult::Kind::Value;
      r.value = std::move(e.value);
      break;
    case Element::Kind::Object:
      r.kind = TextResult::Kind::Objects;
      if (e.object) r.objects.push_back(e.object);
      break;
    case Element::Kind::ObjectList:
      r.kind = TextResult::Kind::Objects;
      r.objects = std::move(e.objects);
      break;
    default:
      break;
  }
  return r;
}

const bool installed = (setTextEvaluator(&deriveByOcl), true);

}  // namespace
}  // namespace bo::ocl

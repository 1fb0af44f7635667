#include "platform/objsys/TextDerivation.h"

#include <utility>

#include "platform/objsys/BusinessObject.h"

namespace bo {
namespace {
TextEvaluator installed = nullptr;  // constant-initialised: set before main
}  // namespace

TextEvaluator textEvaluator() { return installed; }

TextEvaluator setTextEvaluator(TextEvaluator evaluator) { return std::exchange(installed, evaluator); }

TextResult evaluateText(ObjectSystem& system, BusinessObject* self, QStringView text,
                        Subscriber* subscriber) {
  if (!installed)
    throw ObjectError(QStringLiteral("No OCL evaluator is installed (link objsys_ocl) to evaluate \"%1\"")
                          .arg(text.toString()));
  return installed(system, self, text, subscriber);
}

}  // namespace bo

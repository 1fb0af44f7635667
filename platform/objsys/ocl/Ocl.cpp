#include "platform/objsys/ocl/Ocl.h"

// Stand-in until the evaluator lands: every evaluation reports that OCL is
// not available yet, so callers fail loudly instead of reading wrong data.
namespace bo::ocl {

Element evaluate(ObjectSystem&, BusinessObject*, QStringView text, const Variables*, Subscriber*) {
  throw OclError("OCL evaluator not available", text.toString(), 0);
}

Element evaluateOnList(ObjectSystem&, const Element&, QStringView text, const Variables*, Subscriber*) {
  throw OclError("OCL evaluator not available", text.toString(), 0);
}

}  // namespace bo::ocl

#pragma once
// "destrace": the designation of a sortament instance laid out for a client
// that draws it itself.

namespace automation::handlers {

void RegisterDesignationHandlers();

}  // namespace automation::handlers

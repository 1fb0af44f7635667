#pragma once
// Services the catalogue calls but that live in layers above it, as
// ModelServices is for the model: the user, whom the catalogue window lets
// the services reach while it is open. An empty entry does nothing (a
// question gets No).
#include <QString>
#include <functional>

namespace catalogue {

// A warning question to the user: true on Yes.
using Ask = std::function<bool(const QString& question)>;

struct CatalogueServices {
  // For the services that run inside saves and deletions started anywhere
  // (the transaction stack, the applicability rules), which no window calls
  // directly: the question whether to drop the changes of rows other users
  // deleted, and the wait cursor around a long routine (true: it starts).
  Ask askWarning;
  std::function<void(bool)> busy;
};

// The process-wide entries.
CatalogueServices& catalogueServices();

// Marks the user as waiting (the wait cursor) for the scope.
class BusyScope {
 public:
  BusyScope();
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  std::function<void(bool)> busy_;
};

}  // namespace catalogue

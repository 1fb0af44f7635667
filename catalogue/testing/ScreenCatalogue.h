#pragma once
// The catalogue of a screenshot program: the shipped sample opened as the
// program opens it (OpenCatalogue) in a throw-away home, boxes answered by
// script (none waits for a person). On request the suite's designation
// translator, so instances show their designations, a real Orvando on a
// private bus for the units, and the settings a new user starts with. One
// per set of pictures, so each set starts from the sample as shipped.
#include <QString>
#include <memory>
#include <optional>

#include "catalogue/Session.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"

namespace comtest {
class PrivateBus;
}

namespace screens {

struct CatalogueOptions {
  bool translator = false;  // the suite's designation translator
  bool units = false;       // Orvando on a private bus, the units presentation over it
  bool firstRun = false;    // the settings scripts/run gives a new user (the usual units)
};

class ScreenCatalogue {
 public:
  explicit ScreenCatalogue(CatalogueOptions options = {});
  ~ScreenCatalogue();
  ScreenCatalogue(const ScreenCatalogue&) = delete;
  ScreenCatalogue& operator=(const ScreenCatalogue&) = delete;

  // Whether the catalogue opened; the data module said why when not.
  bool opened() const;
  bo::ObjectSystem& system() const;
  // The catalogue the windows shown are opened on.
  catalogue::Session session() const;
  // The boxes raised so far, each given its safe answer.
  const uikit::AnsweringUiService& boxes() const { return boxes_; }

 private:
  CatalogueOptions options_;
  testkit::TempHome home_;
  uikit::AnsweringUiService boxes_;
  std::unique_ptr<comtest::PrivateBus> bus_;
  std::optional<cattest::OpenCatalogue> catalogue_;
};

// The first object of an OCL text, read from the database where it can,
// with `varName` bound to `name`; null when there is none.
bo::BusinessObject* firstObject(const QString& ocl, const QString& name = {});
template <class T>
T* first(const QString& ocl, const QString& name = {}) {
  return dynamic_cast<T*>(firstObject(ocl, name));
}

}  // namespace screens

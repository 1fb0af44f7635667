#pragma once
// An object system over the catalogue model for one test, the model's
// classes registered. The model's service entries are cleared before and
// after, so a test sets only what it observes; a suite that wants the
// layers started or services installed does so in prepare().
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"

namespace cattest {

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prepare();
    sys = std::make_unique<bo::ObjectSystem>(BusinessClasses_model());
  }
  void TearDown() override {
    sys.reset();
    finish();
    UnregisterBusinessClasses();
  }
  // Before the object system is made: registers the classes (paired with
  // the unregistering after the test).
  virtual void prepare() {
    RegisterBusinessClasses();
    model::modelServices() = model::ModelServices();
  }
  // After it is gone.
  virtual void finish() { model::modelServices() = model::ModelServices(); }

  template <class T>
  T* make() {
    return sys->create<T>();
  }
  template <class T>
  T* named(const QString& name) {
    T* o = sys->create<T>();
    o->Set_Name(name);
    return o;
  }
  int count(const QString& className) {
    return int(sys->extentObjects(*BusinessClasses_model().findClass(className)).size());
  }

  std::unique_ptr<bo::ObjectSystem> sys;
};

// The objects of a list, for comparing with an expected sequence.
template <class L>
std::vector<bo::BusinessObject*> items(const L& list) {
  return std::vector<bo::BusinessObject*>(list.begin(), list.end());
}

}  // namespace cattest

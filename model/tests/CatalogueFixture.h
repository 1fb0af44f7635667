#pragma once
// An object system over the catalogue model, with the model's service
// entries cleared so that each test sets only what it observes.
#include <gtest/gtest.h>

#include <memory>

#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBusinessClasses();
    model::modelServices() = model::ModelServices();
    sys = std::make_unique<bo::ObjectSystem>(BusinessClasses_model());
  }
  void TearDown() override {
    sys.reset();
    model::modelServices() = model::ModelServices();
    UnregisterBusinessClasses();
  }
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

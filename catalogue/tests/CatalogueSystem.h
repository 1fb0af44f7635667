#pragma once
// An object system over the catalogue model with the catalogue's services
// answering the model's service entries, as in the running program.
#include <gtest/gtest.h>

#include <memory>

#include "catalogue/Install.h"
#include "model/Install.h"
#include "model/MaterialClasses_classes.h"
#include "model/Visibility.h"

class CatalogueSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model::Install();
    catalogue::Install();
    sys = std::make_unique<bo::ObjectSystem>(BusinessClasses_model());
  }
  void TearDown() override {
    model::SetCurrentUser(nullptr);
    model::SetApplicabilityDisplayMode(false);
    sys.reset();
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
  std::unique_ptr<bo::ObjectSystem> sys;
};

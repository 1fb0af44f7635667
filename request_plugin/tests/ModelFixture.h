#pragma once
// An object system of the plug-in's model in memory, with the model's
// outside services cleared before and after each test.
#include <gtest/gtest.h>

#include <memory>

#include "platform/objsys/ObjectSystem.h"
#include "request_plugin/MClasses.h"

namespace brellintest {

class ModelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    brellin::modelServices() = brellin::ModelServices();
    sys = std::make_unique<bo::ObjectSystem>(brellin::Model());
  }
  void TearDown() override { brellin::modelServices() = brellin::ModelServices(); }
  template <class T>
  T* make(const QString& name = {}) {
    T* o = sys->create<T>();
    if constexpr (requires { o->Set_Name(name); })
      if (!name.isEmpty()) o->Set_Name(name);
    return o;
  }
  std::unique_ptr<bo::ObjectSystem> sys;
};

}  // namespace brellintest

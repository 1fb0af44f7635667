#pragma once
// An object system over the test model with its generated classes registered.
#include <gtest/gtest.h>

#include <memory>

#include "platform/objsys/TestClasses_classes.h"
#include "platform/objsys/tests/model/TestModelProbe.h"

class TestModelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestClasses();
    testmodel::probe().reset();
    sys = std::make_unique<bo::ObjectSystem>(TestClasses_model());
  }
  void TearDown() override {
    sys.reset();
    UnregisterTestClasses();
  }
  template <class T>
  T* make(const QString& name = QString()) {
    T* o = sys->create<T>();
    if constexpr (std::is_base_of_v<TNamed, T>)
      if (!name.isEmpty()) o->Set_Name(name);
    return o;
  }
  std::unique_ptr<bo::ObjectSystem> sys;
};

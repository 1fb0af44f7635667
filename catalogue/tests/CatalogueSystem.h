#pragma once
// An object system over the catalogue model with the catalogue's services
// answering the model's service entries, as in the running program.
#include "catalogue/Install.h"
#include "model/Install.h"
#include "model/Visibility.h"
#include "model/testing/CatalogueTest.h"

class CatalogueSystemTest : public cattest::CatalogueTest {
 protected:
  void TearDown() override {
    model::SetCurrentUser(nullptr);
    model::SetApplicabilityDisplayMode(false);
    cattest::CatalogueTest::TearDown();
  }
  void prepare() override {
    model::Install();
    catalogue::Install();
  }
  void finish() override {}
};

#pragma once
// The editors' logic tests without widgets: a new catalogue in a temporary
// SQLite file with the model and catalogue layers started and the
// transaction stack over it, boxes answered by script. At the end every
// level still open is rolled back and the editing mode is off again.
#include <gtest/gtest.h>

#include <memory>

#include "catalogue/Install.h"
#include "catalogue/UndoManager.h"
#include "model/Install.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/TestDatabases.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"

namespace editors::testing {

class NewCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    model::Install();
    catalogue::Install();
    sys = std::make_unique<bo::ObjectSystem>(BusinessClasses_model());
    mapper = std::make_unique<bo::PersistenceMapper>(*sys, file.db());
    mapper->createSchema();
    catalogue::SetUndoSystem(sys.get(), mapper.get());
  }
  void TearDown() override {
    while (catalogue::GetUndoManager()->Level() >= 0) catalogue::RollbackTransaction();
    catalogue::SetUndoSystem(nullptr, nullptr);
    uikit::SetEditingMode(false);
    mapper.reset();
    sys.reset();
    UnregisterBusinessClasses();
  }
  int level() const { return catalogue::GetUndoManager()->Level(); }

  uikit::AnsweringUiService ui;
  testkit::TempCatalogue file;
  std::unique_ptr<bo::ObjectSystem> sys;
  std::unique_ptr<bo::PersistenceMapper> mapper;
};

}  // namespace editors::testing

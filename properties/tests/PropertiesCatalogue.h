#pragma once
// The properties windows' tests run over the shipped sample opened as the
// program opens it, with boxes answered by script, and a few definitions of
// every type added beside the sample's numbers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>

#include "catalogue/UndoManager.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "platform/testkit/WhenModal.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"

namespace properties::testing {

inline void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Runs `step` on the modal dialog once it is up (inside its exec()), unless
// that is `notThis`; the fixture fails a test that ends with one still waiting.
inline void whenModal(std::function<void(QWidget*)> step, QWidget* notThis = nullptr) {
  testkit::whenModal(std::move(step), [notThis](QWidget* modal) { return modal != notThis; });
}

class PropertiesCatalogue : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(testkit::dropWaitingForModal(), 0) << "a modal dialog the test waited for never opened";
  }
  ~PropertiesCatalogue() override {
    if (auto* undo = catalogue::GetUndoManager())
      while (undo->Level() >= 0) undo->RollbackTransaction();
    uikit::SetEditingMode(false);
  }
  bo::ObjectSystem& sys() const { return sample.system(); }
  int level() const { return catalogue::GetUndoManager()->Level(); }
  template <class T>
  T* first(const QString& ocl, const QString& name = {}) {
    return sample.first<T>(ocl, name);
  }
  TPropDef* byCode(const QString& code) {
    return first<TPropDef>("PropDef.allInstances->select(code=varName)", code);
  }
  TPropDefGroup* groupNamed(const QString& name) {
    return first<TPropDefGroup>("PropDefGroup.allInstances->select(name=varName)", name);
  }
  // A definition of the type in the group, saved.
  TPropDef* addDefinition(TPropDefGroup* group, const QString& code, int propType, int status = 1) {
    auto* def = sys().create<TPropDef>();
    def->Set_Name(code);
    def->Set_Code(code);
    def->Set_PropType(propType);
    def->Set_Status(status);
    def->Set_partOf(group);
    return def;
  }
  static void show(QWidget& w) {
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    settle();
  }

  uikit::AnsweringUiService ui;
  cattest::OpenCatalogue sample;
};

}  // namespace properties::testing

// The processing editor's standard: chosen through the document picker, and
// at OK the applicability flags and categories of the old and new standard.
#include <gtest/gtest.h>

#include "catalogue/Categories.h"
#include "catalogue/UndoManager.h"
#include "core/SharedServices.h"
#include "editors/processing/ProcessingEditorLogic.h"
#include "editors/tests/NewCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace {

using namespace editors;
using mainwindow::kSelectDocument;

// Takes one processing through the editor's whole round: changeTo() opens the logic, lets a
// scripted picker answer for the standard, presses OK and closes. SetUp() saves the processing
// with older as its standard and a category of its own. The tests then read back the link, bit 0
// of each standard's status and the category letters. changeTo() expects older to be the standard
// at the start, so a test can call it again only while older is still linked.
class ProcessingStandard : public editors::testing::NewCatalogue {
 protected:
  void SetUp() override {
    NewCatalogue::SetUp();
    processing = sys->create<TProcessing>();
    processing->Set_Name("Горячекатаный");
    older = sys->create<TGost_Proc>();
    older->Set_Name("ГОСТ 7417-75");
    newer = sys->create<TGost_Proc>();
    newer->Set_Name("ГОСТ 8559-75");
    category = sys->create<TAdmCategory>();
    category->Set_Code(2);
    processing->Set_gost_PROC(older);
    catalogue::ApplyCategory(processing, category, 'A');
    mapper->UpdateDatabase();
  }
  // The caller has to keep the returned entry in a local for as long as the picker may be called,
  // as changeTo() does with p. A null answer hands the current standard back.
  uikit::ScopedWindowEntry picker(TGOST* answer) {
    return uikit::ScopedWindowEntry(
        kSelectDocument,
        [this, answer](const catalogue::Session&, bo::BusinessObject* current, const QString& kind) {
          asked << kind;
          return answer ? static_cast<bo::BusinessObject*>(answer) : current;
        });
  }
  // Changes the standard in the editor and presses OK.
  void changeTo(TGOST* answer) {
    auto p = picker(answer);
    ProcessingEditorLogic logic(1, processing);
    logic.open();
    EXPECT_EQ(logic.capturedStandard(), older);
    logic.browse();
    logic.ok();
    // ASSERT_TRUE leaves changeTo() only: after a refused close the calling test still goes on to
    // its own checks.
    ASSERT_TRUE(logic.closeQuery());
    logic.close();
  }
  static bool applicable(TCategoryObject* o) { return o->Get_Status() & 1; }

  TProcessing* processing = nullptr;
  TGost_Proc *older = nullptr, *newer = nullptr;
  TAdmCategory* category = nullptr;
  QStringList asked;
};

TEST_F(ProcessingStandard, AnotherStandardTakesTheFlagAndTheCategoriesOfItsProcessing) {
  processing->Set_Status(1);  // takes part in sortament instances
  older->Set_Status(1);
  // The category was applied with 'A' to the processing, not to the standard. The standard shows
  // 'T' through the link, and 'N' once the link has moved to newer.
  EXPECT_EQ(older->CategorySybmol(category), 'T');
  changeTo(newer);
  EXPECT_EQ(asked, QStringList{"GOST_PROC"});
  EXPECT_EQ(processing->Get_gost_PROC(), newer);
  EXPECT_TRUE(applicable(newer));
  EXPECT_FALSE(applicable(older));  // fewer than two instances left
  EXPECT_EQ(older->CategorySybmol(category), 'N');
  EXPECT_EQ(newer->CategorySybmol(category), 'T');
}

TEST_F(ProcessingStandard, ACancelledPickerOrAnUnusedProcessingLeaveTheFlagsAlone) {
  changeTo(nullptr);  // the picker gives the current one back
  EXPECT_EQ(processing->Get_gost_PROC(), older);
  EXPECT_EQ(older->CategorySybmol(category), 'T');
  changeTo(sys->create<TGOST_Mat>());  // another kind of document is not linked
  EXPECT_EQ(processing->Get_gost_PROC(), older);
  changeTo(newer);  // Status 0: the new standard is not marked
  EXPECT_FALSE(applicable(newer));
  EXPECT_EQ(newer->CategorySybmol(category), 'T');
}

TEST_F(ProcessingStandard, RemoveNeedsEditingModeAndOpenIsReadOnly) {
  ProcessingEditorLogic logic(1, processing);
  logic.open();
  EXPECT_TRUE(logic.openEnabled());
  EXPECT_FALSE(logic.removeEnabled());
  uikit::SetEditingMode(true);
  // The same logic object now answers differently: the mode is read at the query, not kept from
  // open().
  EXPECT_TRUE(logic.removeEnabled());
  std::vector<int> modes;
  uikit::ScopedWindowEntry editor(kEditDocument, [&modes](int mode, TGOST* d, quintptr) {
    modes.push_back(mode);
    return d;
  });
  logic.openStandard();
  // Mode 2 is asked for although editing mode is on at this point.
  EXPECT_EQ(modes, std::vector<int>{2});
  logic.removeStandard();
  EXPECT_EQ(logic.standard(), nullptr);
  EXPECT_FALSE(logic.openEnabled());
  uikit::SetEditingMode(false);
  ProcessingEditorLogic info(2, processing);
  EXPECT_FALSE(info.browseEnabled());
  logic.close();
}

}  // namespace

// The rules of the code classifier without widgets, on the fixture
// catalogue: the tree by code and by name, a group's objects and the path
// line, and "Выбрать" only while a selection waits.
#include <gtest/gtest.h>

#include "catalogue/SavedObject.h"
#include "codifier/Codification2Logic.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/MainWindowEntries.h"

namespace {

using codifier::Codification2Logic;

// The new name of 002 makes the two orders differ: by code 001 comes before 002, by name
// "А-группа" comes before "Группа 001".
TEST(CodeClassifier, TheTreeByCodeOrNameAGroupsObjectsAndThePath) {
  codtest::CodifierCatalogue cc;
  cc.g002->Set_Name(QStringLiteral("А-группа"));
  cc.assign(cc.material, cc.g002, {});
  Codification2Logic logic(cc.session(), false);
  auto texts = [&](const std::vector<TCodificationGroup*>& groups) {
    QStringList out;
    for (auto* g : groups) out << logic.NodeText(g);
    return out;
  };
  const QStringList roots = texts(logic.Roots());
  EXPECT_TRUE(roots.contains(QStringLiteral("01 - Группа 01")));
  // Only the relative order is checked, so other root groups do not matter. A missing 02 would
  // give index -1 and fail here too.
  EXPECT_LT(roots.indexOf(QStringLiteral("01 - Группа 01")), roots.indexOf(QStringLiteral("02 - Группа 02")));
  EXPECT_EQ(texts(logic.Children(cc.g01)), QStringList({"001 - Группа 001", "002 - А-группа"}));
  logic.SetSortByCode(false);
  EXPECT_EQ(texts(logic.Children(cc.g01)), QStringList({"А-группа - 002", "Группа 001 - 001"}));

  logic.SetGroup(cc.g002);
  ASSERT_EQ(logic.Objects().size(), 1u);
  // The path joins names, not codes, from the root down with single backslashes; a chosen object
  // adds its name at the end.
  EXPECT_EQ(logic.Path(), QStringLiteral("Группа 01\\А-группа"));
  EXPECT_FALSE(logic.ShowObjectEnabled());
  logic.SetObject(logic.Objects().front());
  EXPECT_EQ(logic.Path(), QStringLiteral("Группа 01\\А-группа\\") + cc.material->Get_Name());
  EXPECT_TRUE(logic.ShowObjectEnabled());
  EXPECT_FALSE(logic.SelectVisible());
  // The logic was made with no selection waiting, so even with an object chosen there is no
  // reference to give.
  EXPECT_TRUE(logic.Select().isEmpty());

  int located = 0;
  // Stands in for the window that locates objects and counts the calls; its true comes back as the
  // result of ShowObject().
  uikit::ScopedWindowEntry locate(mainwindow::kLocateObject, [&](const catalogue::TSavedObject&, bool) {
    ++located;
    return true;
  });
  EXPECT_TRUE(logic.ShowObject());
  EXPECT_EQ(located, 1);
}

TEST(CodeClassifier, WhileASelectionWaitsSelectHandsTheObjectsReferenceOver) {
  codtest::CodifierCatalogue cc;
  cc.assign(cc.material, cc.g02, {});
  Codification2Logic logic(cc.session(), true);
  EXPECT_TRUE(logic.SelectVisible());
  logic.SetGroup(cc.g02);
  // A group alone is not enough; the command needs an object.
  EXPECT_FALSE(logic.SelectEnabled());
  logic.SetObject(cc.material);
  EXPECT_TRUE(logic.SelectEnabled());
  EXPECT_EQ(logic.Select(), catalogue::GetObjectReference(cc.material));
  // Rules out that the two references above are equal only because both are empty.
  EXPECT_FALSE(logic.Select().isEmpty());
}

}  // namespace

namespace {

// The hand-over reaches the catalogue window through its entries; without
// a catalogue window nothing waits and nothing is taken.
TEST(CodeClassifier, TheHandOverGoesToTheWaitingPickOnly) {
  // Neither entry is set yet, so both calls must answer false rather than fail.
  EXPECT_FALSE(Codification2Logic::SelectionWaiting());
  EXPECT_FALSE(Codification2Logic::HandOver(QStringLiteral("Material:1")));
  bool waiting = true;
  QStringList taken;
  // Both lambdas capture the flag by reference, so changing it below switches the two entries
  // together without setting them again.
  uikit::ScopedWindowEntry waits(mainwindow::kSelectionWaiting, [&] { return waiting; });
  uikit::ScopedWindowEntry take(mainwindow::kTakeSelection, [&](const QString& reference) {
    if (!waiting) return false;
    taken << reference;
    return true;
  });
  EXPECT_TRUE(Codification2Logic::SelectionWaiting());
  EXPECT_FALSE(Codification2Logic::HandOver(QString())) << "nothing chosen: nothing handed over";
  EXPECT_TRUE(Codification2Logic::HandOver(QStringLiteral("Material:1")));
  waiting = false;
  EXPECT_FALSE(Codification2Logic::SelectionWaiting());
  // The entry itself refuses now, and the list below shows that neither this reference nor the
  // empty one was taken.
  EXPECT_FALSE(Codification2Logic::HandOver(QStringLiteral("Material:2")));
  EXPECT_EQ(taken, QStringList({"Material:1"}));
}

}  // namespace

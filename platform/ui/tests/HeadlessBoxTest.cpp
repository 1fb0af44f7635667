// Built without ui_kit: a program without widgets has no desktop service.
#include <gtest/gtest.h>

#include "platform/ui/UiService.h"

using namespace uikit;

// The icon bits must not change the answer: BoxIconQuestion | BoxYesNo is 36, whose low four bits
// give 4, hence AnswerNo.
TEST(HeadlessBoxes, BoxGetsItsSafeAnswerWithoutBlocking) {
  struct Case {
    int flags;
    int answer;
  } cases[] = {
      {BoxIconError, AnswerOk},
      {BoxIconQuestion | BoxYesNo, AnswerNo},
      {BoxIconWarning | BoxYesNoCancel, AnswerCancel},
      {BoxOkCancel, AnswerCancel},
  };
  for (const auto& c : cases)
    EXPECT_EQ(uiService().messageBox("caption", "text", c.flags), c.answer) << c.flags;
  // The log-only service opens nothing and says so by returning false.
  EXPECT_FALSE(uiService().openUrl(QUrl("file:///nowhere.html")));
}

TEST(HeadlessBoxes, InstalledServiceAnswersUntilRemoved) {
  struct Yes : UiService {
    int messageBox(const QString&, const QString&, int) override { return AnswerYes; }
  } yes;
  // Kept by address: the log-only service is a single static, so the same object must be back
  // after the removal.
  UiService& before = uiService();
  setUiService(&yes);
  EXPECT_EQ(uiService().messageBox("c", "t", BoxYesNo), AnswerYes);
  setUiService(nullptr);
  EXPECT_EQ(&uiService(), &before);
  // The same flags now get No instead of Yes, so the installed service is really out of use.
  EXPECT_EQ(uiService().messageBox("c", "t", BoxYesNo), AnswerNo);
}

TEST(HeadlessBoxes, ScriptedServiceRecordsAndAnswersInOrder) {
  UiService& before = uiService();
  {
    // The inner scope ends the service's life before the last check, which needs its destructor to
    // have run.
    ScriptedUiService ui;
    EXPECT_EQ(&uiService(), &ui);
    ui.answer(AnswerYes);
    // Takes the only scripted answer off the list, so the next box finds it empty.
    EXPECT_EQ(uiService().messageBox("c1", "t1", BoxIconQuestion | BoxYesNo), AnswerYes);
    // Nothing scripted: the safe answer.
    EXPECT_EQ(uiService().messageBox("c2", "t2", BoxYesNoCancel), AnswerCancel);
    ASSERT_EQ(ui.boxes().size(), 2);
    EXPECT_EQ(ui.boxes()[0].caption, "c1");
    EXPECT_EQ(ui.boxes()[0].text, "t1");
    EXPECT_EQ(ui.boxes()[0].flags, BoxIconQuestion | BoxYesNo);
    EXPECT_EQ(ui.boxes()[1].answer, AnswerCancel);
    // True is the scripted result unless setOpenUrlResult() changes it; the URL is only recorded.
    EXPECT_TRUE(uiService().openUrl(QUrl("file:///help.html")));
    EXPECT_EQ(ui.openedUrls(), QList<QUrl>({QUrl("file:///help.html")}));
  }
  EXPECT_EQ(&uiService(), &before);
}

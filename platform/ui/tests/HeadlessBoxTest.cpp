// Built without ui_kit: a program without widgets has no desktop service.
#include <gtest/gtest.h>

#include "platform/ui/UiService.h"

using namespace uikit;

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
  EXPECT_FALSE(uiService().openUrl(QUrl("file:///nowhere.html")));
}

TEST(HeadlessBoxes, InstalledServiceAnswersUntilRemoved) {
  struct Yes : UiService {
    int messageBox(const QString&, const QString&, int) override { return AnswerYes; }
  } yes;
  UiService& before = uiService();
  setUiService(&yes);
  EXPECT_EQ(uiService().messageBox("c", "t", BoxYesNo), AnswerYes);
  setUiService(nullptr);
  EXPECT_EQ(&uiService(), &before);
  EXPECT_EQ(uiService().messageBox("c", "t", BoxYesNo), AnswerNo);
}

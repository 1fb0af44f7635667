#include <gtest/gtest.h>

#include "core/Messages.h"
#include "platform/ui/UiService.h"

using namespace core;
using uikit::ScriptedUiService;

TEST(Messages, FixLineBreaks) {
  struct Case {
    QString in, out;
  } cases[] = {
      {"слово||||другое", "слово\n\nдругое"},
      {"без переносов", "без переносов"},
      {"a||b", "a\nb"},
      {"|||", "\n|"},
      {"строка\nуже с переводом", "строка\nуже с переводом"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FixLineBreaks(c.in), c.out) << c.in.toStdString();
}

TEST(Messages, FormatFillsOnceInOrder) {
  EXPECT_EQ(FormatMsg("Удалить \"%s\" ?", {"Сталь"}), "Удалить \"Сталь\" ?");
  EXPECT_EQ(FormatMsg("%d - %d", {"1", "255"}), "1 - 255");
  // An argument that holds a placeholder is not filled again.
  EXPECT_EQ(FormatMsg("%s and %s", {"%s", "x"}), "%s and x");
  EXPECT_EQ(FormatMsg("100%% %s", {"a"}), "100% a");
  EXPECT_EQ(FormatMsg("%s %s", {"only"}), "only %s");
}

TEST(Messages, CatalogueTexts) {
  EXPECT_EQ(Msg(rs::BoxCaption), "Вермодан");
  EXPECT_EQ(Msg(rs::ConfigFileName), "config.xml");
  EXPECT_EQ(Msg(rs::NameMarker), QString(10, QChar(0x044F)));
  EXPECT_EQ(EditModeCaptions(), QStringList({"Добавление", "Изменение", "Информация", "Удаление", "Выбор"}));
  EXPECT_EQ(EditModeCaption(EditSelect), "Выбор");
  EXPECT_EQ(EditModeCaption(5), "");
}

TEST(Messages, WarningBoxWithLineBreaksIsAnsweredByTheTestService) {
  ScriptedUiService ui;
  ui.answer(uikit::AnswerOk);
  EXPECT_EQ(ShowMessageBox(FixLineBreaks("Первая||Вторая||||Четвёртая"), uikit::BoxIconWarning),
            uikit::AnswerOk);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].caption, "Вермодан");
  EXPECT_EQ(ui.boxes()[0].text, "Первая\nВторая\n\nЧетвёртая");
  EXPECT_EQ(ui.boxes()[0].flags, uikit::BoxIconWarning);
}

TEST(Messages, QuestionsAndDeleteConfirmations) {
  struct Case {
    std::function<bool()> ask;
    int answer;
    bool result;
    QString text, caption;
    int flags;
  } cases[] = {
      {[] { return ConfirmDelete(""); }, uikit::AnswerYes, true, "Удалить ?", "Вермодан", 36},
      {[] { return ConfirmDelete("Сталь", "Материал"); }, uikit::AnswerNo, false, "Удалить \"Сталь\" ?",
       "Материал", 36},
      {[] { return ConfirmDeleteObject("Сталь"); }, uikit::AnswerYes, true, "Удалить объект\n\n\"Сталь\" ?",
       "Вермодан", 36},
      {[] { return ConfirmDeleteObject(""); }, uikit::AnswerYes, true, "Удалить ?", "Вермодан", 36},
      {[] { return AskWarningYesNo("Точно?"); }, uikit::AnswerYes, true, "Точно?", "Вермодан", 52},
      {[] { return AskYesNo("Да?", "Своё"); }, uikit::AnswerNo, false, "Да?", "Своё", 36},
  };
  for (const auto& c : cases) {
    ScriptedUiService ui;
    ui.answer(c.answer);
    EXPECT_EQ(c.ask(), c.result) << c.text.toStdString();
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, c.text);
    EXPECT_EQ(ui.boxes()[0].caption, c.caption);
    EXPECT_EQ(ui.boxes()[0].flags, c.flags);
  }
  ScriptedUiService ui;
  ui.answer(uikit::AnswerNo);
  EXPECT_EQ(AskWarning("?"), uikit::AnswerNo);
  ShowError("e");
  ShowInfo("i");
  EXPECT_EQ(ui.boxes()[1].flags, 16);
  EXPECT_EQ(ui.boxes()[2].flags, 64);
}

TEST(Messages, DeferredMessagesShowNewestFirstAndEmptyTheQueue) {
  ScriptedUiService ui;
  ClearDeferredMessages();
  AddDeferredMessage("A", uikit::BoxIconError);
  AddDeferredMessage("B", uikit::BoxIconWarning);
  AddDeferredMessage("C", uikit::BoxIconInformation);
  ShowDeferredMessages();
  ASSERT_EQ(ui.boxes().size(), 3);
  EXPECT_EQ(ui.boxes()[0].text, "C");
  EXPECT_EQ(ui.boxes()[0].flags, uikit::BoxIconInformation);
  EXPECT_EQ(ui.boxes()[1].text, "B");
  EXPECT_EQ(ui.boxes()[1].flags, uikit::BoxIconWarning);
  EXPECT_EQ(ui.boxes()[2].text, "A");
  EXPECT_EQ(ui.boxes()[2].flags, uikit::BoxIconError);
  EXPECT_TRUE(DeferredMessages().isEmpty());

  AddDeferredMessage("x", 48);
  ClearDeferredMessages();
  ShowDeferredMessages();
  EXPECT_EQ(ui.boxes().size(), 3);
}

namespace {
// A service that queues another message while a box is open, as a pumped
// event would.
struct QueueingService : ScriptedUiService {
  int messageBox(const QString& caption, const QString& text, int flags) override {
    if (text == "first") AddDeferredMessage("late", 48);
    return ScriptedUiService::messageBox(caption, text, flags);
  }
};
}  // namespace

TEST(Messages, MessageQueuedWhileShowingWaitsForTheNextPass) {
  QueueingService ui;
  ClearDeferredMessages();
  AddDeferredMessage("first", 48);
  ShowDeferredMessages();
  ASSERT_EQ(ui.boxes().size(), 1);
  ASSERT_EQ(DeferredMessages().size(), 1);
  EXPECT_EQ(DeferredMessages()[0].text, "late");
  ShowDeferredMessages();
  EXPECT_EQ(ui.boxes().size(), 2);
}

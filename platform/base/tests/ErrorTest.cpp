// What a user reads of a failure: Russian texts as they are, developer
// texts (English, class and member names, library messages) never.
#include <gtest/gtest.h>

#include <new>

#include "platform/base/Error.h"

using veltrano::Error;
using veltrano::UserMessage;

TEST(UserMessage, RussianTextsPassDeveloperTextsBecomeOnePlainSentence) {
  const QString internal = QString::fromUtf8(veltrano::kInternalFailure);
  const struct {
    QString text;
    bool shown;
  } cases[] = {
      {"Материал \"Сталь 45\" уже есть в группе.", true},
      {"Не удалось открыть файл /tmp/a.sqlite: unable to open database file", true},
      {"TMaterial.Name cannot be set", false},
      {"window EditDocument is not available", false},
      {"", false},
      {"42", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UserMessage(c.text), c.shown ? c.text : internal) << c.text.toStdString();
    EXPECT_EQ(UserMessage(Error(c.text)), c.shown ? c.text : internal) << c.text.toStdString();
  }
  EXPECT_EQ(UserMessage(std::bad_alloc()), internal);
  EXPECT_EQ(UserMessage(std::runtime_error("Сбой записи")), QStringLiteral("Сбой записи"));
  EXPECT_EQ(veltrano::LogMessage(std::bad_alloc()), QStringLiteral("std::bad_alloc"));
}

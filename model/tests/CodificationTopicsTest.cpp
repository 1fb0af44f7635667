// Topic captions of the codifier and its hidden group.
#include <gtest/gtest.h>

#include "model/CodificationTopics.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"

namespace {

TEST(CodificationTopics, CaptionsForEveryActionAndTopic) {
  const struct {
    int action;
    const char* texts[3];
  } cases[] = {
      {0, {"Материал", "Профиль", "Типоразмер"}},
      {1, {"Код марки материала", "Код профиля", ""}},
      {2,
       {"Таблица кодификации, определяющая код материала", "Таблица кодификации, определяющая код профиля",
        ""}},
      {3, {"Материал", "Профиль", ""}},
      {4, {"Коды марок материалов", "Коды профилей", ""}},
      {5, {"Материал", "Профиль", "Типоразмер"}},
      {6, {"", "", ""}},
      {-1, {"", "", ""}},
  };
  for (const auto& c : cases)
    for (int topic = 0; topic < 3; ++topic)
      EXPECT_EQ(model::GetTopicText(c.action, topic), QString::fromUtf8(c.texts[topic]))
          << c.action << "/" << topic;
  EXPECT_EQ(model::GetTopicText(0, 3), QString());
}

TEST(CodificationTopics, HiddenGroupIsMadeOnceAndFoundByItsStatusBit) {
  RegisterBusinessClasses();
  bo::ObjectSystem s(BusinessClasses_model());
  auto* visible = s.create<TCodificationGroup>();
  visible->Set_Status(2);
  TCodificationGroup* hidden = model::GetHiddenCodificationGroup(s);
  ASSERT_NE(hidden, visible);
  EXPECT_EQ(hidden->Get_Status(), 1);
  EXPECT_TRUE(hidden->Get_Hidden());
  EXPECT_EQ(model::GetHiddenCodificationGroup(s), hidden);
  // The flag follows the status.
  hidden->Set_Status(0);
  EXPECT_FALSE(hidden->Get_Hidden());
  visible->Set_Status(3);
  EXPECT_EQ(model::GetHiddenCodificationGroup(s), visible);
  EXPECT_EQ(s.extentObjects(TCodificationGroup::staticClassInfo()).size(), 2u);
}

}  // namespace

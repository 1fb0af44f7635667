// The objects as C hosts reach them: texts in UTF-8 handed out and freed by
// the caller, references counted, every failure a null, 0 or false.
#include <gtest/gtest.h>

#include <QString>

#include "platform/pellund/PellundC.h"

namespace {

// Takes a text handed out and frees it.
QString take(char* text) {
  // A null becomes the visible text "(null)", so a refused call shows up as a failed comparison.
  // fromUtf8 makes its own copy, which is why the text can be freed before the result is returned.
  const QString out = text ? QString::fromUtf8(text) : QString("(null)");
  pellund_free_string(text);
  return out;
}

TEST(PellundC, RequestAndResponseCarryTextsAttributesAndObjects) {
  PellundRequest* request = pellund_request_new();
  ASSERT_TRUE(pellund_request_set_name(request, "ПоискОбъектов"));
  EXPECT_EQ(take(pellund_request_name(request)), "ПоискОбъектов");
  // The handle belongs to the request: the test never frees it, and releasing the request at the
  // end is the only clean-up.
  PellundAttributes* attributes = pellund_request_attributes(request);
  pellund_attributes_add(attributes, "UserName", "инженер");
  pellund_attributes_add(attributes, "Filter", "a");
  pellund_attributes_add(attributes, "Filter", "b");
  EXPECT_EQ(pellund_attributes_count(attributes), 3);
  EXPECT_EQ(take(pellund_attributes_values(attributes, "username")), "инженер") << "case is ignored";
  // Index 2 is the second "Filter". Look-up by name would stop at the first one, so only the index
  // reaches "b".
  EXPECT_EQ(take(pellund_attribute_value(pellund_attributes_item(attributes, 2))), "b");

  PellundResponse* response = pellund_response_new();
  PellundObject* material =
      pellund_objects_add(pellund_response_objects(response), "Material", "V1", "Сталь 20");
  // A new object has no "Count" yet, so asking for it by name adds it. The read below finds the
  // same attribute as "count".
  pellund_attribute_set_as_integer(pellund_object_attribute(material, "Count"), 7);
  PellundObject* child = pellund_objects_add(pellund_object_objects(material), "Sortament", "V2", "Круг");
  EXPECT_EQ(take(pellund_object_display_name(child)), "Круг");
  int32_t count = 0;
  EXPECT_TRUE(pellund_attribute_as_integer(
      pellund_attributes_find(pellund_object_attributes(material), "count"), &count));
  EXPECT_EQ(count, 7);
  PellundAttributes* answer = pellund_response_attributes(response);
  pellund_attributes_add(answer, "Count", "1");
  pellund_attributes_add(answer, "Count", "2");
  // Both "Count" entries, "1" and "2", give way to a single one holding "5", so the number of
  // attributes drops from 2 to 1.
  ASSERT_TRUE(pellund_attributes_response_count_reset(answer, 5));
  EXPECT_EQ(pellund_attributes_count(answer), 1);
  EXPECT_EQ(take(pellund_attributes_values(answer, "Count")), "5");
  ASSERT_TRUE(pellund_response_set_error(response, -1, "Нет связи"));
  EXPECT_EQ(pellund_response_error_code(response), -1);
  EXPECT_EQ(take(pellund_response_error_text(response)), "Нет связи");

  // A second reference keeps the objects alive past the first release.
  pellund_response_add_ref(response);
  pellund_response_release(response);
  EXPECT_EQ(take(pellund_object_class_id(pellund_objects_item(pellund_response_objects(response), 0))),
            "Material");
  // This gives up the last reference. The handles taken from the response, such as material, child
  // and answer, must not be used after it.
  pellund_response_release(response);
  pellund_request_release(request);
}

TEST(PellundC, FailuresEndAsNullZeroOrFalse) {
  PellundRequest* request = pellund_request_new();
  PellundAttributes* attributes = pellund_request_attributes(request);
  // "круг" is neither a number nor a word for true or false, so one attribute makes all three
  // typed reads fail.
  PellundAttribute* text = pellund_attributes_add(attributes, "Size", "круг");
  // The starting values differ from 0 and false, so a failed read that cleared its output would be
  // noticed.
  int32_t integer = 42;
  double number = 4.5;
  bool flag = true;
  EXPECT_FALSE(pellund_attribute_as_integer(text, &integer));
  EXPECT_FALSE(pellund_attribute_as_float(text, &number));
  EXPECT_FALSE(pellund_attribute_as_boolean(text, &flag));
  EXPECT_EQ(integer, 42);
  EXPECT_EQ(number, 4.5);
  EXPECT_TRUE(flag) << "a failed read leaves the variable alone";
  // With one attribute stored, the only valid index is 0. Index 1 is the first past the end.
  EXPECT_EQ(pellund_attributes_item(attributes, 1), nullptr);
  EXPECT_EQ(pellund_attributes_item(attributes, -1), nullptr);
  EXPECT_FALSE(pellund_attributes_delete(attributes, 5));
  // Missing names have to be refused before the look-ups below, because a by-name look-up may
  // otherwise add the absent name instead of failing.
  ASSERT_TRUE(pellund_attributes_set_allow_missing(attributes, false));
  EXPECT_EQ(pellund_attributes_item_by_name(attributes, "Absent"), nullptr);
  EXPECT_EQ(pellund_attributes_values(attributes, "Absent"), nullptr);
  EXPECT_EQ(pellund_attributes_count(attributes), 1) << "nothing was added";
  // Null handles are refused, not followed.
  EXPECT_EQ(pellund_request_name(nullptr), nullptr);
  EXPECT_EQ(pellund_attributes_count(nullptr), 0);
  EXPECT_FALSE(pellund_response_set_error(nullptr, 1, "x"));
  EXPECT_EQ(pellund_objects_add(nullptr, "a", "b", "c"), nullptr);
  // There is no result to compare: the check is that the call returns at all.
  pellund_request_release(nullptr);
  // A null text counts as empty.
  EXPECT_EQ(take(pellund_attribute_name(pellund_attributes_add(attributes, nullptr, nullptr))), "");
  pellund_request_release(request);
}

}  // namespace

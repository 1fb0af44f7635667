// The information of a coded object without widgets, on the fixture
// catalogue: how its code is made up, the template's group, the code
// structure with the values the codes stand for, and where the entry
// sends an object that is coded, one that is not, and others.
#include <gtest/gtest.h>

#include "codifier/CodificationObjectInfoLogic.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace {

using codifier::CodificationObjectInfoLogic;
using Route = CodificationObjectInfoLogic::Route;

// The template code is the group's full code followed by the code of each item. The stored code is
// a separate value, and it is set to something else here so that mixing up the two would show.
TEST(CodedObjectInfo, AnInstancesCodeIsItsGroupThenTableAndTypoSizeCodesInItemOrder) {
  codtest::CodifierCatalogue cc;
  auto* shape = cc.instance->Get_sortamentMaterial()->Get_sortament()->Get_shape();
  // This code is made for the shape, reached from the instance through its sortament, while the
  // size code below is made for the instance itself. One structure can so combine codes of
  // different objects.
  auto* profileCode = cc.tableCode(cc.profiles, shape, cc.plain->GetHiddenItem(), QStringLiteral("07"));
  auto* sizeCode = cc.typoSizeCode(cc.instance, QStringLiteral("33"));
  cc.instance->Set_Code(QStringLiteral("0100299"));
  // Items given out of order: the structure follows the item numbers.
  cc.assign(cc.instance, cc.g002, {{cc.sizeItem, sizeCode}, {cc.profileItem, profileCode}});

  const CodificationObjectInfoLogic info(cc.instance);
  EXPECT_EQ(info.ObjectText(), cc.instance->Get_DisplayName());
  EXPECT_EQ(info.StoredCode(), QStringLiteral("0100299")) << "the stored code, not the composed one";
  // 01 and 002 come from the groups, 07 from the profile item and 33 from the typo-size item,
  // joined without separators.
  EXPECT_EQ(info.TemplateCode(), QStringLiteral("010020733"));
  EXPECT_EQ(info.Group(), cc.g002);
  EXPECT_EQ(info.GroupName(), cc.g002->Get_FullName());
  EXPECT_EQ(info.GroupCode(), QStringLiteral("01002"));
  // 002 has no template of its own: 01 carries it.
  EXPECT_EQ(info.TemplateGroup(), cc.g01);
  EXPECT_EQ(info.TemplateName(), QStringLiteral("Профиль и типоразмер"));
  EXPECT_EQ(info.TemplateGroupName(), cc.g01->Get_FullName());
  EXPECT_EQ(info.TemplateGroupCode(), QStringLiteral("01"));

  // A wrong count has to end the test here, since the rows are then read by index.
  ASSERT_EQ(info.Codes().size(), 2u);
  const auto& profileRow = info.Codes()[0];
  EXPECT_EQ(profileRow.code, QStringLiteral("07"));
  EXPECT_EQ(profileRow.item, cc.profileItem->Get_DisplayName());
  EXPECT_EQ(profileRow.value, QString()) << "the hidden value shows nothing";
  const auto& sizeRow = info.Codes()[1];
  EXPECT_EQ(sizeRow.code, QStringLiteral("33"));
  EXPECT_EQ(sizeRow.item, QStringLiteral("Типоразмер"));
  EXPECT_EQ(sizeRow.value, cc.instance->Get_typoSizeValue()->Get_ItemValue());
  // Without this the comparison above would also pass with both texts empty.
  EXPECT_FALSE(sizeRow.value.isEmpty());
}

// Here the template sits on the object's own group, so group and template group are the same one.
// 02 followed by the grade code 123 gives 02123.
TEST(CodedObjectInfo, ATableCodeShowsItsVisibleValueAndAGroupWithItsOwnTemplateIsItsTemplateGroup) {
  codtest::CodifierCatalogue cc;
  cc.g02->Set_template(cc.gradeTemplate);
  auto* hot = cc.value(cc.supply, QStringLiteral("Горячекатаный"));
  cc.assign(cc.material, cc.g02, {{cc.gradeItem, cc.tableCode(cc.grades, cc.material, hot, "123")}});
  const CodificationObjectInfoLogic info(cc.material);
  EXPECT_EQ(info.TemplateGroup(), cc.g02);
  EXPECT_EQ(info.TemplateName(), QStringLiteral("Марка"));
  EXPECT_EQ(info.TemplateCode(), QStringLiteral("02123"));
  ASSERT_EQ(info.Codes().size(), 1u);
  EXPECT_EQ(info.Codes()[0].value, QStringLiteral("Горячекатаный"));
  EXPECT_EQ(info.Codes()[0].item, cc.gradeItem->Get_DisplayName());
}

// A group may have no template at all. The template group is then null and the names that would be
// read from it come back empty, while the group's own code is still given.
TEST(CodedObjectInfo, AGroupWithoutTemplateLeavesTheTemplateFieldsEmpty) {
  codtest::CodifierCatalogue cc;
  cc.assign(cc.material, cc.g02, {});
  const CodificationObjectInfoLogic info(cc.material);
  EXPECT_EQ(info.GroupCode(), QStringLiteral("02"));
  EXPECT_EQ(info.TemplateGroup(), nullptr);
  EXPECT_EQ(info.TemplateName(), QString());
  EXPECT_EQ(info.TemplateGroupName(), QString());
  EXPECT_TRUE(info.Codes().empty());
}

// An object that is coded goes to the window whatever its type. Without a code the type decides:
// material and shape have an editor to go to, while an instance, a group and null lead nowhere.
TEST(CodedObjectInfo, TheEntrySendsCodedObjectsToTheWindowAndOthersToTheirEditors) {
  codtest::CodifierCatalogue cc;
  auto* shape = cc.instance->Get_sortamentMaterial()->Get_sortament()->Get_shape();
  EXPECT_EQ(CodificationObjectInfoLogic::RouteOf(cc.material), Route::MaterialEditor);
  EXPECT_EQ(CodificationObjectInfoLogic::RouteOf(shape), Route::ShapeEditor);
  EXPECT_EQ(CodificationObjectInfoLogic::RouteOf(cc.instance), Route::Nothing);
  EXPECT_EQ(CodificationObjectInfoLogic::RouteOf(cc.g01), Route::Nothing);
  EXPECT_EQ(CodificationObjectInfoLogic::RouteOf(nullptr), Route::Nothing);
  // No item codes are given: being assigned to a group is enough to count as coded.
  cc.assign(cc.material, cc.g02, {});
  cc.assign(cc.instance, cc.g001, {});
  cc.assign(shape, cc.g02, {});
  for (bo::BusinessObject* coded :
       {static_cast<bo::BusinessObject*>(cc.material), static_cast<bo::BusinessObject*>(cc.instance),
        static_cast<bo::BusinessObject*>(shape)})
    EXPECT_EQ(CodificationObjectInfoLogic::RouteOf(coded), Route::Window);
}

// ShowObject picks the window entry by the object's type and passes mode 2. It opens an editor for
// the uncoded instance too, where RouteOf gives Nothing, so the two choices must not be merged.
TEST(CodedObjectInfo, ShowObjectOpensTheObjectsOwnEditorInInformationMode) {
  uikit::ScriptedUiService boxes;
  codtest::CodifierCatalogue cc;
  auto* shape = cc.instance->Get_sortamentMaterial()->Get_sortament()->Get_shape();
  QStringList opened;
  uikit::ScopedWindowEntry material(editors::kEditMaterial, [&](int mode, TMaterial* m, quintptr) {
    opened << QStringLiteral("material %1 %2").arg(mode).arg(m == cc.material);
    return true;
  });
  // This entry takes the object before the mode, the other two take the mode first.
  uikit::ScopedWindowEntry instance(editors::kEditSortamentEx, [&](TSortamentEx* x, int mode, quintptr) {
    opened << QStringLiteral("instance %1 %2").arg(mode).arg(x == cc.instance);
    return true;
  });
  uikit::ScopedWindowEntry shapes(editors::kEditShape, [&](int mode, TShape* s, quintptr) {
    opened << QStringLiteral("shape %1 %2").arg(mode).arg(s == shape);
  });
  for (TNameAbleObject* o :
       {static_cast<TNameAbleObject*>(cc.material), static_cast<TNameAbleObject*>(cc.instance),
        static_cast<TNameAbleObject*>(shape)})
    CodificationObjectInfoLogic(o).ShowObject();
  // Each text holds the editor, the mode, and 1 if the very same object was handed over.
  EXPECT_EQ(opened, QStringList({"material 2 1", "instance 2 1", "shape 2 1"}));
}

TEST(CodedObjectInfo, AMissingEditorIsToldToTheUser) {
  uikit::ScriptedUiService boxes;
  codtest::CodifierCatalogue cc;
  // A registered editor would take the call and no box would appear, so the test stops here.
  ASSERT_FALSE(uikit::windowOpener().has(editors::kEditMaterial)) << "no editors in this program";
  CodificationObjectInfoLogic(cc.material).ShowObject();
  ASSERT_EQ(boxes.boxes().size(), 1);
  EXPECT_TRUE(boxes.boxes().front().text.contains(QStringLiteral("недоступно")))
      << boxes.boxes().front().text.toStdString();
}

}  // namespace

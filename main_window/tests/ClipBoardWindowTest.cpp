// The clipboard contents window on the offscreen platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QTableWidget>

#include "catalogue/ClipBoard.h"
#include "main_window/favourites/ClipBoardWindow.h"
#include "model/Install.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "platform/objsys/ObjectSystem.h"

using namespace mainwindow;

TEST(ClipBoardWindow, ShowsGroupsByCaptionAndDeletingTheLastObjectDropsItsClass) {
  model::Install();
  model::modelServices() = model::ModelServices();
  {
    bo::ObjectSystem sys(BusinessClasses_model());
    auto* def = sys.create<TPropDef>();
    def->Set_Name("Плотность");
    auto* a = sys.create<TSortamentEx>();
    auto* b = sys.create<TSortamentEx>();
    auto& cb = catalogue::GetClipBoard();
    cb.Add(a);
    cb.Add(def);
    cb.Add(b);
    ClipBoardWindow window;
    window.fill();
    auto* classes = window.findChild<QComboBox*>("cbClassID");
    ASSERT_EQ(classes->count(), 2);
    EXPECT_EQ(classes->itemText(0), "Определения свойств");
    EXPECT_EQ(classes->itemText(1), "Экземпляры сортаментов");
    EXPECT_EQ(window.shown(), std::vector<bo::BusinessObject*>{def});
    EXPECT_EQ(window.findChild<QTableWidget*>("grid")->item(0, 0)->text(), "Плотность");
    window.findChild<QAction*>("ActionDelete")->trigger();
    ASSERT_EQ(classes->count(), 1);
    EXPECT_EQ(classes->itemText(0), "Экземпляры сортаментов");
    EXPECT_EQ(window.shown(), (std::vector<bo::BusinessObject*>{a, b}));
    EXPECT_EQ(ClipBoardWindow::ClassCaption("OTHER"), "");
    cb.Clear(false);
  }
  UnregisterBusinessClasses();
}

// The clipboard contents window on the offscreen platform, and its logic:
// groups by caption, rows taken off the clipboard, the editor of a row.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QTableWidget>

#include "catalogue/ClipBoard.h"
#include "catalogue/Session.h"
#include "main_window/favourites/ClipBoardLogic.h"
#include "main_window/favourites/ClipBoardWindow.h"
#include "model/Install.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

using namespace mainwindow;

namespace {
// Plain model services for one test; the shared sample catalogue's are put
// back, for the tests that run after it in this process.
struct PlainModelServices {
  // The initialiser runs before the constructor body, so the copy is taken before the services are
  // replaced.
  model::ModelServices kept = model::modelServices();
  PlainModelServices() { model::modelServices() = model::ModelServices(); }
  ~PlainModelServices() { model::modelServices() = kept; }
};
}  // namespace

TEST(ClipBoardWindow, ShowsGroupsByCaptionAndDeletingTheLastObjectDropsItsClass) {
  model::Install();
  const PlainModelServices services;
  {
    // The system lives in an inner block so that its objects are gone before the classes are
    // unregistered and the kept services return.
    bo::ObjectSystem sys(BusinessClasses_model());
    auto* def = sys.create<TPropDef>();
    def->Set_Name("Плотность");
    auto* a = sys.create<TSortamentEx>();
    auto* b = sys.create<TSortamentEx>();
    auto& cb = catalogue::GetClipBoard();
    // The definition is added between the two instances, so the expected grouping cannot come from
    // the order of adding alone.
    cb.Add(a);
    cb.Add(def);
    cb.Add(b);
    ClipBoardWindow window(catalogue::ProgramContext());
    window.fill();
    auto* classes = window.findChild<QComboBox*>("cbClassID");
    ASSERT_EQ(classes->count(), 2);
    EXPECT_EQ(classes->itemText(0), "Определения свойств");
    EXPECT_EQ(classes->itemText(1), "Экземпляры сортаментов");
    EXPECT_EQ(window.shown(), std::vector<bo::BusinessObject*>{def});
    EXPECT_EQ(window.findChild<QTableWidget*>("grid")->item(0, 0)->text(), "Плотность");
    // The definition was the only object of its class, so its caption leaves the list and the
    // window moves on to the remaining group, with a and b still in the order added.
    window.findChild<QAction*>("ActionDelete")->trigger();
    ASSERT_EQ(classes->count(), 1);
    EXPECT_EQ(classes->itemText(0), "Экземпляры сортаментов");
    EXPECT_EQ(window.shown(), (std::vector<bo::BusinessObject*>{a, b}));
    EXPECT_EQ(ClipBoardLogic::ClassCaption("OTHER"), "");
    // The clipboard is reached through a global accessor and still holds a and b; it is emptied
    // before the system that owns them is destroyed.
    cb.Clear(false);
  }
  UnregisterBusinessClasses();
}

TEST(ClipBoardLogic, RemovesRowsAndInformsByGroupTellingAFailure) {
  RegisterBusinessClasses();
  const PlainModelServices services;
  // Collects the message boxes, so that the failure provoked below can be checked by its text.
  uikit::AnsweringUiService ui;
  {
    bo::ObjectSystem sys(BusinessClasses_model());
    auto* def = sys.create<TPropDef>();
    auto* a = sys.create<TSortamentEx>();
    auto* b = sys.create<TSortamentEx>();
    auto& cb = catalogue::GetClipBoard();
    for (bo::BusinessObject* o : {static_cast<bo::BusinessObject*>(a), static_cast<bo::BusinessObject*>(def),
                                  static_cast<bo::BusinessObject*>(b)})
      cb.Add(o);
    ClipBoardLogic logic(catalogue::ProgramContext());
    // An instance was added first, yet the definitions lead: groups follow their captions,
    // "Определения свойств" before "Экземпляры сортаментов".
    EXPECT_EQ(logic.Groups(), (QStringList{"PROPDEF", "SORTAMENTEX"}));
    logic.ShowGroup("SORTAMENTEX");
    EXPECT_EQ(logic.Objects(), (std::vector<bo::BusinessObject*>{a, b}));
    // Two objects make rows 0 and 1 valid; 2 is the first row past the end.
    EXPECT_FALSE(logic.RowCurrent(2));
    QStringList opened;
    // Stands in for the instance editor and records whether it was given b, and in which mode.
    uikit::ScopedWindowEntry instance(editors::kEditSortamentEx, [&](TSortamentEx* o, int mode, quintptr) {
      opened << QStringLiteral("instance %1 %2").arg(o == b).arg(mode);
      return true;
    });
    // This editor throws, to show that Inform turns the error into a message box and doesn't let
    // it out.
    uikit::ScopedWindowEntry definition(editors::kEditPropDef, [&](int, bo::BusinessObject*) {
      throw veltrano::Error(QStringLiteral("Нет окна"));
    });
    // Row 1 is b, which gives "instance 1 2": the right object, opened in mode 2.
    logic.Inform(1);
    // Row 0 takes a off the clipboard, while row 5 doesn't exist and is passed over, leaving b
    // alone.
    logic.Remove({0, 5});
    EXPECT_EQ(cb.GetObjects("SORTAMENTEX"), std::vector<bo::BusinessObject*>{b});
    logic.ShowGroup("PROPDEF");
    logic.Inform(0);
    EXPECT_EQ(opened, QStringList{"instance 1 2"});
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "Нет окна");
    logic.Remove({0});
    // The group is chosen again to list what is left; b has moved up to row 0, and removing it
    // empties the clipboard.
    logic.ShowGroup("SORTAMENTEX");
    logic.Remove({0});
    EXPECT_TRUE(logic.ClipBoardEmpty());
    logic.ShowGroup({});
    EXPECT_TRUE(logic.Objects().empty());
  }
  UnregisterBusinessClasses();
}

// "measurementunitselect" over a private session bus: the catalogue's
// provider in this process with a real Orvando, a client on its own
// connection; the test acts as the user in "Выбор единицы измерения".
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "apps/Materials/MaterialsApp.h"
#include "apps/Materials/tests/ProviderOnBus.h"
#include "automation/client/PellundClient.h"
#include "catalogue/UnitsPresentation.h"
#include "core/Messages.h"
#include "editors/units/MeasurementUnitSelect.h"
#include "main_window/window/MainWindow.h"
#include "model/MaterialClasses_classes.h"
#include "platform/com/ClientKit.h"
#include "platform/com/ServerKit.h"
#include "platform/testkit/Printers.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/MessageBox.h"
#include "units_server/testing/OrvandoOnBus.h"

namespace {

using automation::IPellundProvider;
using editors::TfrmMeasurementUnitSelect;

// From data/units/units.json.
const QString kMetre = "V689DA594A71A4B2FBF96E4FDC38E780F";
const QString kMillimetre = "V3307750B722646E4A5C22E5AE79DBFFC";

class UnitSelectBus : public materialstest::ProviderOnBus {
 protected:
  UnitSelectBus() {
    EXPECT_TRUE(unitstest::RegisterOrvando(bus));
    core::ClearDeferredMessages();  // the note of the new settings file made just now
    // The unit cache asks the Orvando of this bus.
    catalogue::FreePropValuePresentation();
    catalogue::CreatePropValuePresentation(bus.connect("units"));
    publishProvider();
    com::setWaitMode(com::WaitMode::KeepPainting);
  }
  ~UnitSelectBus() override {
    com::setWaitMode(com::WaitMode::Block);
    stopProvider();
    catalogue::FreePropValuePresentation();
  }

  // Acts as the user once the picker shows; records what it saw.
  void whenPicker(std::function<void(TfrmMeasurementUnitSelect*)> act) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, act] {
      auto* form = qobject_cast<TfrmMeasurementUnitSelect*>(QApplication::activeModalWidget());
      if (!form || !form->isVisible()) return;
      timer->deleteLater();
      timer->stop();
      ++opened;
      sawInDialogList = uikit::OpenDialogs().contains(form);
      // Keys reach the window's shortcuts only while it is active.
      form->activateWindow();
      static_cast<void>(QTest::qWaitForWindowActive(form));  // the key checks below tell if it failed
      const auto selected = form->Tree()->selectedItems();
      selectedText = selected.isEmpty() ? QString() : selected.first()->text(0);
      selectEnabled = form->SelectButton()->isEnabled();
      act(form);
    });
    timer->start();
  }
  QString select(const QString& unitID) {
    IPellundProvider p = IPellundProvider::Create(bus.connect("client"));
    p.Request().SetName("measurementunitselect");
    p.Request().Attributes().Add("Client", "0");
    p.Request().Attributes().Add("MUnitID", unitID);
    p.Execute();
    EXPECT_EQ(p.Response().ErrorCode(), 0) << p.Response().ErrorText().toStdString();
    const pellund::IBOAttribute* a = p.Response().Attributes().Find("MUnitID");
    return a ? a->Value() : QString("<none>");
  }
  static QTreeWidgetItem* item(TfrmMeasurementUnitSelect* form, const QString& text) {
    const auto found = form->Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }

  int opened = 0;
  bool sawInDialogList = false, selectEnabled = false;
  QString selectedText;
};

TEST_F(UnitSelectBus, TheClientGetsTheUsersChoiceOrItsOwnUnitBack) {
  struct Case {
    const char* what;
    QString given;
    std::function<void(TfrmMeasurementUnitSelect*)> act;
    QString answer;
    QString selectedAtShow;
  };
  const auto doubleClick = [](const QString& text) {
    return [text](TfrmMeasurementUnitSelect* form) {
      QTreeWidgetItem* it = item(form, text);
      ASSERT_NE(it, nullptr) << text.toStdString();
      form->Tree()->scrollToItem(it);
      const QPoint at = form->Tree()->visualItemRect(it).center();
      QTest::mouseClick(form->Tree()->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(form->Tree()->viewport(), Qt::LeftButton, {}, at);
      if (form->isVisible()) form->reject();  // a node that is no unit: nothing chosen
    };
  };
  const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = {}) {
    return [k, m](TfrmMeasurementUnitSelect* form) {
      QTest::keyClick(form->Tree(), k, m);
      if (form->isVisible()) form->reject();
    };
  };
  const auto collapseThenChoose = [](TfrmMeasurementUnitSelect* form) {
    QTest::keyClick(form->Tree(), Qt::Key_F5);
    EXPECT_FALSE(form->SelectButton()->isEnabled()) << "F5 leaves nothing selected";
    QTest::keyClick(form->Tree(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(form->isVisible()) << "nothing to choose";
    QTest::keyClick(form->Tree(), Qt::Key_Escape);
  };
  const Case cases[] = {
      {"another unit by a double click", kMillimetre, doubleClick("дюйм"), "", "миллиметр"},
      {"the given unit by Ctrl+Enter", kMillimetre, key(Qt::Key_Return, Qt::ControlModifier), kMillimetre,
       "миллиметр"},
      {"Esc", kMillimetre, key(Qt::Key_Escape), kMillimetre, "миллиметр"},
      {"a double click on a nature", kMetre, doubleClick("Длина"), kMetre, "метр"},
      {"F5, then Ctrl+Enter with nothing selected", kMetre, collapseThenChoose, kMetre, "метр"},
      {"no unit given, Esc", "", key(Qt::Key_Escape), "", ""},
      {"an unknown unit, Esc", "VNOSUCH", key(Qt::Key_Escape), "VNOSUCH", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    opened = 0;
    sawInDialogList = selectEnabled = false;
    selectedText = "<not shown>";
    whenPicker(c.act);
    const QString answer = select(c.given);
    if (c.answer.isEmpty() && !c.given.isEmpty()) {
      EXPECT_NE(answer, c.given) << "the user's choice";
      EXPECT_EQ(orvando::IOrvando::Create(bus.connect("check")).MUnit(answer).Name(), "дюйм");
    } else {
      EXPECT_EQ(answer, c.answer);
    }
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(sawInDialogList);
    EXPECT_EQ(selectedText, c.selectedAtShow);
    EXPECT_EQ(selectEnabled, !c.selectedAtShow.isEmpty());
    EXPECT_FALSE(uikit::HasOpenDialogs()) << "closed and gone from the list";
  }
  EXPECT_TRUE(ui.boxes().isEmpty());
}

// A client that leaves the bus while its picker is open: the picker ends as
// cancelled at once, no box is shown, and change requests are served.
TEST_F(UnitSelectBus, APickerWhoseClientLeftEndsAsCancelled) {
  // The connection closes only once no object of this test holds it.
  QString leaver;
  {
    QDBusConnection connection = bus.connect("leaver");
    leaver = connection.name();
    IPellundProvider theirs = IPellundProvider::Create(connection);
    theirs.Request().SetName("measurementunitselect");
    theirs.Request().Attributes().Add("Client", "0");
    theirs.Request().Attributes().Add("MUnitID", kMillimetre);
    ASSERT_TRUE(theirs.SendExecute());
  }
  // Once the picker shows, its client goes.
  whenPicker([leaver](TfrmMeasurementUnitSelect*) { QDBusConnection::disconnectFromBus(leaver); });
  EXPECT_TRUE(QTest::qWaitFor([this] { return opened == 1 && !uikit::HasOpenDialogs(); }, 10000))
      << "the picker stayed open after its client left";
  EXPECT_TRUE(ui.boxes().isEmpty());
  // The next client is served as ever.
  whenPicker([](TfrmMeasurementUnitSelect* form) { QTest::keyClick(form->Tree(), Qt::Key_Escape); });
  EXPECT_EQ(select(kMetre), kMetre);
  EXPECT_EQ(opened, 2);
}

// With the units server answering the window starts without its warning.
TEST_F(UnitSelectBus, TheWindowStartsWithoutAWarningWhenTheUnitsServerAnswers) {
  mainwindow::TfrmMain window(sampleCatalogue->session());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::qWait(50);
  for (const auto& box : ui.boxes()) ADD_FAILURE() << box.text.toStdString();
  EXPECT_TRUE(core::DeferredMessages().isEmpty());
}

}  // namespace

// Requests that open editors and pickers, over a private session bus: the
// catalogue's provider and windows in this process, clients on their own
// connections; the test acts as the user in the windows that open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <functional>

#include "apps/Materials/MaterialsApp.h"
#include "apps/Materials/tests/ProviderOnBus.h"
#include "automation/client/PellundClient.h"
#include "catalogue/AvailableClasses.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/UndoManager.h"
#include "catalogue/UnitsPresentation.h"
#include "core/Messages.h"
#include "main_window/window/MainWindow.h"
#include "model/MaterialClasses_classes.h"
#include "platform/com/ClientKit.h"
#include "platform/com/ServerKit.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/ui/Commands.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/MessageBox.h"
#include "units_server/testing/OrvandoOnBus.h"

namespace {

using automation::IPellundProvider;
using Attrs = QList<QPair<QString, QString>>;

// Fixture for requests that may put up a modal window. The client, the provider and the window
// share this process, so a test arms whenDialogOpens before it calls run: the callback acts inside
// the window's own event loop, while run is still waiting for the answer. idOf looks at the
// catalogue directly instead of over the bus, which gives the tests a second view of what a
// request really did.
class ObjectDialogBus : public materialstest::ProviderOnBus {
 protected:
  // The wait mode matters to the tests below: a client waiting in Execute must let events through,
  // or the timer that closes the dialog would not fire and the request would not end. The
  // destructor puts Block back, as the mode is not tied to this object.
  ObjectDialogBus() {
    publishProvider();
    window = std::make_unique<mainwindow::TfrmMain>(sampleCatalogue->session());
    core::ClearDeferredMessages();  // no units server here: its start warning is not this test's
    com::setWaitMode(com::WaitMode::KeepPainting);
  }
  // The window is reset by hand because a member would otherwise be destroyed after this body,
  // that is, after stopProvider. This way it goes while the provider and the base class's
  // catalogue are still there.
  ~ObjectDialogBus() override {
    com::setWaitMode(com::WaitMode::Block);
    window.reset();
    stopProvider();
  }

  IPellundProvider client(const QString& name) { return IPellundProvider::Create(bus.connect(name)); }
  // Gives the ID of the first object the query finds, or an empty string when it finds none, so
  // isEmpty() doubles as the check that no such object exists. The cast is unchecked: query only
  // classes derived from TIDAbleObject.
  QString idOf(const QString& ocl) {
    const auto found = bo::evaluateQuery(*catalogue::CatalogueMapper(), ocl).objects;
    return found.empty() ? QString() : static_cast<TIDAbleObject*>(found.front())->Get_ObjectID();
  }
  // Sends one request and waits for its answer. The result is a reference obtained from p, so it
  // must not outlive p; the tests read it before they send the next request through the same
  // client.
  static pellund::IBOResponse& run(IPellundProvider& p, const QString& action, const Attrs& attrs) {
    p.Request().SetName(action);
    for (const auto& [name, value] : attrs) p.Request().Attributes().Add(name, value);
    p.Execute();
    return p.Response();
  }
  // Acts as the user once a modal dialog is up: `act` gets it and closes it.
  void whenDialogOpens(std::function<void(QDialog*)> act) {
    // The window is both parent and context of the timer, so a timer that never meets a dialog
    // goes with the window. Until then it stays armed, and a later dialog in the same test would
    // set it off.
    auto* timer = new QTimer(window.get());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, window.get(), [timer, act] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      // Stopped before act runs, since act may send requests and so turn the event loop again; a
      // timer still running could then call act a second time for the same dialog. deleteLater is
      // used because this code runs inside the timer's own signal.
      timer->stop();
      timer->deleteLater();
      act(dialog);
    });
    timer->start();
  }

  std::unique_ptr<mainwindow::TfrmMain> window;
};

}  // namespace

TEST_F(ObjectDialogBus, TheEditorOpensReadOnlyUnlessTheClientAsksToChange) {
  IPellundProvider p = client("client");
  const QString steel = idOf("Material.allInstances->select(name = 'Сталь 20')");
  const QString group = idOf("MaterialGroup.allInstances->select(name = 'Стали')");
  ASSERT_FALSE(steel.isEmpty());
  // The window title tells the two modes apart. With no ReadOnly the editor only shows the object;
  // "false" and "0" both ask for changing, "1" does not. The mixed spellings ObjectUpdate and
  // MATERIALGROUP show that actions and class names are matched regardless of case.
  const struct {
    QString action, classId, objectId;
    Attrs extra;
    QString caption;
  } cases[] = {
      {"objectdialog", "Material", steel, {}, "Информация"},
      {"ObjectUpdate", "Material", steel, {{"ReadOnly", "false"}}, "Изменение"},
      {"objectdialog", "Material", steel, {{"ReadOnly", "1"}}, "Информация"},
      {"objectdialog", "MATERIALGROUP", group, {{"ReadOnly", "0"}, {"Client", "0"}}, "Изменение"},
  };
  for (const auto& c : cases) {
    // Set afresh for each case, so a request that opens nothing fails the comparison below instead
    // of passing with the previous case's title.
    QString caption = "<no dialog>";
    whenDialogOpens([&](QDialog* d) {
      caption = d->windowTitle();
      d->reject();
    });
    Attrs attrs = {{"ClassID", c.classId}, {"ObjectID", c.objectId}};
    attrs += c.extra;
    pellund::IBOResponse& r = run(p, c.action, attrs);
    EXPECT_EQ(r.ErrorCode(), 0) << r.ErrorText().toStdString();
    EXPECT_EQ(caption, c.caption) << c.action.toStdString() << " " << c.classId.toStdString();
    EXPECT_FALSE(uikit::HasOpenDialogs());
  }
  // Client must be a number: "0" was accepted above, "x" is answered with code 4. No callback is
  // armed here, so the request has to be refused before an editor opens; nothing would close one.
  EXPECT_EQ(
      run(p, "objectdialog", {{"ClassID", "Material"}, {"ObjectID", steel}, {"Client", "x"}}).ErrorCode(), 4);
  // -1 is the level when no transaction is open, so the changing editors above must have closed
  // theirs on reject.
  EXPECT_EQ(catalogue::GetUndoManager()->Level(), -1) << "no level left open";
}

TEST_F(ObjectDialogBus, WhileAnEditorIsOpenChangesOfOtherClientsAreRefused) {
  IPellundProvider first = client("first");
  IPellundProvider second = client("second");
  const QString steel = idOf("Material.allInstances->select(name = 'Сталь 20')");
  const QString group = idOf("MaterialGroup.allInstances->select(name = 'Стали')");
  const QString tensile = idOf("PropDef.allInstances->select(code = 'SIGMA_B')");
  // The action is kept with its code so that a failing comparison names the request it belongs to.
  struct Seen {
    QString action;
    int code;
  };
  QList<Seen> seen;
  // These requests run while the first client's call is still waiting: the provider has to answer
  // the second client from within the open editor's event loop. The first five would change
  // something or open an editor to do so; taskinfo and classifier only read.
  whenDialogOpens([&](QDialog* d) {
    const QList<QPair<QString, Attrs>> requests = {
        {"objectdelete", {{"ClassID", "Material"}, {"ObjectID", steel}}},
        {"objectnew", {{"ClassID", "MaterialGroup"}, {"Name", "Новая"}}},
        {"objectdialog", {{"ClassID", "Material"}, {"ObjectID", steel}, {"ReadOnly", "false"}}},
        {"objectupdate", {{"ClassID", "MaterialGroup"}, {"ObjectID", group}}},
        {"setproperty", {{"ClassID", "Material"}, {"ObjectID", steel}, {"PropID", tensile}, {"Value", "1"}}},
        {"taskinfo", {}},
        {"classifier", {{"ClassID", "MaterialGroup"}}},
    };
    for (const auto& [action, attrs] : requests)
      seen.append({action, run(second, action, attrs).ErrorCode()});
    // Only after the last request, since closing the editor ends the state under test.
    d->reject();
  });
  // Read-only: the editor opens no level, the open dialog alone refuses.
  pellund::IBOResponse& r = run(first, "objectdialog", {{"ClassID", "Material"}, {"ObjectID", steel}});
  EXPECT_EQ(r.ErrorCode(), 0);
  // Matched to the requests by position: 13 for the five refused ones, 0 for the two that read. A
  // request added above needs its code added here.
  const QList<int> expected = {13, 13, 13, 13, 13, 0, 0};
  // Fatal, because the loop below indexes expected by the size of seen. If no dialog opened, seen
  // is empty and the test stops here with 0 against 7.
  ASSERT_EQ(seen.size(), expected.size());
  for (int i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].code, expected[i]) << seen[i].action.toStdString();
  EXPECT_EQ(idOf("Material.allInstances->select(name = 'Сталь 20')"), steel) << "nothing deleted";
  EXPECT_TRUE(idOf("MaterialGroup.allInstances->select(name = 'Новая')").isEmpty()) << "nothing made";

  // Once the editor is closed the same requests are served.
  EXPECT_EQ(run(second, "objectnew", {{"ClassID", "MaterialGroup"}, {"Name", "Новая"}}).ErrorCode(), 0);
  // The request just served is the second of the refused list with the same attributes, so its
  // earlier 13 came from the open editor and not from what it asked for.
  EXPECT_FALSE(idOf("MaterialGroup.allInstances->select(name = 'Новая')").isEmpty());
}

// A value written while an editor holds its level would be taken back by
// the user's Cancel after the client was told it is stored.
TEST_F(ObjectDialogBus, WhileAnEditorChangesAnObjectAPropertyValueIsRefusedAndKeptAfterwards) {
  // Values are answered with their units: a units server to ask.
  ASSERT_TRUE(unitstest::RegisterOrvando(bus));
  // Any presentation already in place is dropped first, so that values are shown through the units
  // server on this test's bus.
  catalogue::FreePropValuePresentation();
  catalogue::CreatePropValuePresentation(bus.connect("units"));
  // Frees the presentation on every way out, including an ASSERT that returns early, so none tied
  // to this test's bus is left to the next test. Declared before the clients, it is destroyed
  // after them.
  struct FreeUnits {
    ~FreeUnits() { catalogue::FreePropValuePresentation(); }
  } freeUnits;
  IPellundProvider first = client("first");
  IPellundProvider second = client("second");
  const QString steel = idOf("Material.allInstances->select(name = 'Сталь 20')");
  const QString tensile = idOf("PropDef.allInstances->select(code = 'SIGMA_B')");
  ASSERT_FALSE(tensile.isEmpty());
  const auto tensileOf = [&] {
    pellund::IBOResponse& r =
        run(second, "properties", {{"Action", "get"}, {"ClassID", "Material"}, {"ObjectID", steel}});
    const pellund::IBOAttribute* list = r.Count() ? r.Item(0)->Attributes().Find("Properties") : nullptr;
    for (int i = 0; list && i < list->Attributes().Count(); ++i) {
      const pellund::IBOAttribute* e = list->Attributes().Item(i);
      const pellund::IBOAttribute* value = e->Attributes().Find("Value");
      if (e->Value() == "SIGMA_B" && value) return value->Value();
    }
    return QString("<none>");
  };
  const QString before = tensileOf();
  ASSERT_NE(before, "<none>");
  const Attrs write = {{"ClassID", "Material"}, {"ObjectID", steel}, {"PropID", tensile}, {"Value", "612"}};
  // Not a code the provider is expected to give: if the editor never opens, this stays -1 and
  // fails against 13.
  int answered = -1;
  QString seen;
  // The order counts: the write is tried and the value read back while the editor holds its level,
  // and the answer to a possible question is laid ready before reject can raise it.
  whenDialogOpens([&](QDialog* d) {
    answered = run(second, "setproperty", write).ErrorCode();
    seen = tensileOf();
    ui.answer(uikit::AnswerYes);  // should the editor ask, its changes are dropped
    d->reject();                  // the user's Cancel
  });
  pellund::IBOResponse& r =
      run(first, "objectupdate", {{"ClassID", "Material"}, {"ObjectID", steel}, {"ReadOnly", "false"}});
  ASSERT_EQ(r.ErrorCode(), 0) << r.ErrorText().toStdString();
  EXPECT_EQ(answered, 13);
  EXPECT_EQ(seen, before) << "nothing written while the editor was open";
  EXPECT_EQ(tensileOf(), before);

  // Once the editor is closed the value is written and stays.
  EXPECT_EQ(run(second, "setproperty", write).ErrorCode(), 0);
  EXPECT_EQ(tensileOf().toDouble(), 612);
}

// A client's window opened inside another client's (a picker over an
// editor): the client that leaves the bus loses its own window only,
// whichever of the two it is.
TEST_F(ObjectDialogBus, AClientThatLeavesClosesOnlyItsOwnWindows) {
  const QString steel = idOf("Material.allInstances->select(name = 'Сталь 20')");
  // Finds the visible modal dialog unless it is other. After the picker is requested the editor
  // remains the active modal window for a while, and without this exclusion it would be taken for
  // the picker. With nullptr any visible modal dialog will do.
  const auto modalBesides = [](QDialog* other) -> QDialog* {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return d && d != other && d->isVisible() ? d : nullptr;
  };
  // Sends without waiting; the connection closes only once no object of
  // this test holds it.
  const auto send = [&](const QString& connectionName, const QString& action, const Attrs& attrs) {
    QDBusConnection connection = bus.connect(connectionName);
    IPellundProvider theirs = IPellundProvider::Create(connection);
    theirs.Request().SetName(action);
    for (const auto& [name, value] : attrs) theirs.Request().Attributes().Add(name, value);
    EXPECT_TRUE(theirs.SendExecute());
    // Qt's own name for the connection is returned, because disconnectFromBus asks for that one.
    return connection.name();
  };
  for (const bool editorsClientLeaves : {true, false}) {
    SCOPED_TRACE(editorsClientLeaves ? "the editor's client leaves" : "the picker's client leaves");
    // Goes into the connection names, so the second round does not ask for a name whose connection
    // was closed in the first.
    const QString round = editorsClientLeaves ? "1" : "2";
    QString editorsClient, pickersClient;
    // Guarded pointers, because a dialog may be deleted as it closes; they then turn null and the
    // checks below read that as closed.
    QPointer<QDialog> editor, picker, goes, stays;
    bool bothListed = false, goneClosed = false, stayedOpen = false, stayedListed = false;
    // Each tick of the timer looks at the current step only and moves on once its condition holds,
    // so a window that never comes leaves step where it was and the failure message prints that
    // number.
    enum { EditorOpens, PickerOpens, LeaverGoes, OtherStays, Done } step = EditorOpens;
    QElapsedTimer sinceClosed;
    // The windows run nested loops: the test acts in them from a timer.
    QTimer act;
    act.setInterval(20);
    QObject::connect(&act, &QTimer::timeout, [&] {
      switch (step) {
        case EditorOpens:
          if (!(editor = modalBesides(nullptr))) return;
          pickersClient = send("picker" + round, "selected", {{"Client", "0"}});
          step = PickerOpens;
          return;
        case PickerOpens:
          if (!(picker = modalBesides(editor))) return;
          bothListed = uikit::OpenDialogs().size() == 2;
          goes = editorsClientLeaves ? editor : picker;
          stays = editorsClientLeaves ? picker : editor;
          // Drops the client without closing its window or cancelling its request; the provider
          // has to notice the departure and close the window itself.
          QDBusConnection::disconnectFromBus(editorsClientLeaves ? editorsClient : pickersClient);
          step = LeaverGoes;
          return;
        case LeaverGoes:
          // Hidden counts as gone. In the first round the editor's event loop lies beneath the
          // picker's and cannot return before the picker closes, so the editor object may still
          // exist here.
          if (goes && goes->isVisible()) return;
          goneClosed = true;
          sinceClosed.start();
          step = OtherStays;
          return;
        case OtherStays:
          // The other request's watch looks several times meanwhile.
          if (sinceClosed.elapsed() < 500) return;
          // Both facts are recorded before reject, which would change them.
          stayedOpen = stays && stays->isVisible();
          stayedListed = uikit::OpenDialogs().contains(stays.data());
          if (stays) stays->reject();  // its user closes it
          step = Done;
          act.stop();
          return;
        case Done:
          return;
      }
    });
    act.start();
    editorsClient = send("editor" + round, "objectdialog", {{"ClassID", "Material"}, {"ObjectID", steel}});
    // Waits for the dialogs too, not only for Done: after reject the nested loops still have to
    // unwind, and the timer's handler refers to variables of this round.
    EXPECT_TRUE(QTest::qWaitFor([&] { return step == Done && !uikit::HasOpenDialogs(); }, 30000))
        << "stopped at step " << step;
    act.stop();
    // The client that stayed is disconnected as well, so neither connection is carried into the
    // next round.
    QDBusConnection::disconnectFromBus(editorsClientLeaves ? pickersClient : editorsClient);
    EXPECT_TRUE(bothListed);
    EXPECT_TRUE(goneClosed) << "the leaving client's window stayed";
    EXPECT_TRUE(stayedOpen) << "the other client's window was closed too";
    EXPECT_TRUE(stayedListed);
  }
  EXPECT_EQ(catalogue::GetUndoManager()->Level(), -1) << "no level left open";
  EXPECT_TRUE(ui.boxes().isEmpty());
}

// The counterpart of the open editor: here no window is up, and a transaction level begun inside
// the program is enough for the same code 13.
TEST_F(ObjectDialogBus, AnOpenTransactionLevelRefusesChangesToo) {
  IPellundProvider p = client("client");
  const QString steel = idOf("Material.allInstances->select(name = 'Сталь 10')");
  catalogue::BeginTransaction(QStringLiteral("user"));
  pellund::IBOResponse& refused = run(p, "ObjectDelete", {{"ClassID", "Material"}, {"ObjectID", steel}});
  EXPECT_EQ(refused.ErrorCode(), 13);
  // The error text starts with the action as the client spelled it, capitals included, and not
  // with a normalised name.
  EXPECT_TRUE(refused.ErrorText().startsWith("ObjectDelete. ")) << refused.ErrorText().toStdString();
  catalogue::RollbackTransaction();
  EXPECT_EQ(run(p, "objectdelete", {{"ClassID", "Material"}, {"ObjectID", steel}}).ErrorCode(), 0);
  EXPECT_TRUE(idOf("Material.allInstances->select(name = 'Сталь 10')").isEmpty());
}

TEST_F(ObjectDialogBus, AGroupPickForAnotherClassShowsNothing) {
  IPellundProvider p = client("client");
  bool opened = false;
  // Rejects as well as recording, so a picker that opened by mistake fails the check below instead
  // of holding the request open.
  whenDialogOpens([&](QDialog* d) {
    opened = true;
    d->reject();
  });
  pellund::IBOResponse& r = run(p, "selectgroup", {{"ClassID", "MaterialGroup"}, {"Client", "0"}});
  EXPECT_EQ(r.ErrorCode(), 0);
  EXPECT_EQ(r.Attributes().Count(), 0);
  EXPECT_FALSE(opened);
}

// A new object is saved before its editor opens for the client: closing the
// editor without OK keeps it.
TEST_F(ObjectDialogBus, ANewObjectOpensInItsEditorForTheClientAndStaysSaved) {
  IPellundProvider p = client("client");
  const QString group = idOf("MaterialGroup.allInstances->select(name = 'Стали')");
  QString caption = "<no dialog>";
  whenDialogOpens([&](QDialog* d) {
    caption = d->windowTitle();
    d->reject();
  });
  pellund::IBOResponse& r = run(
      p, "objectnew", {{"ClassID", "Material"}, {"Name", "Сталь 99"}, {"PartOf", group}, {"Client", "7"}});
  ASSERT_EQ(r.ErrorCode(), 0) << r.ErrorText().toStdString();
  // The title is the one for changing, although the request has no ReadOnly: unlike objectdialog,
  // a new object's editor opens for changes.
  EXPECT_EQ(caption, "Изменение");
  const QString made = r.Attributes().Find("ObjectID")->Value();
  EXPECT_FALSE(made.isEmpty());
  EXPECT_EQ(idOf("Material.allInstances->select(name = 'Сталь 99')"), made);
  EXPECT_EQ(catalogue::GetUndoManager()->Level(), -1);
  // Together with the level above, this shows that reject took back only the editor's own level
  // and left nothing of the new object waiting to be saved.
  EXPECT_FALSE(catalogue::HasUnsavedChanges(sampleCatalogue->system()));
}

TEST_F(ObjectDialogBus, TheFavouritesPickerClosedWithoutAChoiceGivesAnEmptyLocation) {
  IPellundProvider p = client("client");
  bool opened = false;
  whenDialogOpens([&](QDialog* d) {
    opened = true;
    d->reject();
  });
  pellund::IBOResponse& r = run(p, "selected", {{"Client", "0"}});
  EXPECT_EQ(r.ErrorCode(), 0) << r.ErrorText().toStdString();
  EXPECT_TRUE(opened);
  // The attribute has to be there and be empty; that is how the client sees that nothing was
  // chosen, since the code is 0. Fatal because the next line dereferences it.
  ASSERT_NE(r.Attributes().Find("Location"), nullptr);
  EXPECT_EQ(r.Attributes().Find("Location")->Value(), "");
}

// Whether or not this program has the document editor yet, the document
// is made, saved and answered.
TEST_F(ObjectDialogBus, ANewDocumentIsAnsweredWhateverItsEditorDoes) {
  IPellundProvider p = client("client");
  // Closes an editor if there is one. Whether it ran is deliberately not checked; with no editor
  // the timer just stays armed until the window is destroyed.
  whenDialogOpens([](QDialog* d) { d->reject(); });
  pellund::IBOResponse& r =
      run(p, "objectnew",
          {{"ClassID", "GOST_MAT"}, {"Name", "ГОСТ 1-2099"}, {"URL", "http://x"}, {"Client", "7"}});
  ASSERT_EQ(r.ErrorCode(), 0) << r.ErrorText().toStdString();
  EXPECT_EQ(idOf("GOST_Mat.allInstances->select(name = 'ГОСТ 1-2099')"),
            r.Attributes().Find("ObjectID")->Value());
  EXPECT_FALSE(catalogue::HasUnsavedChanges(sampleCatalogue->system()));
}

TEST_F(ObjectDialogBus, AvailableClassesKeepTheKnownNamesAsWritten) {
  IPellundProvider p = client("client");
  // The attribute names form the list and their values play no part: Material comes with an empty
  // value and SortamentEx with "1", and both are kept. Nothing is no known class and is dropped.
  EXPECT_EQ(run(p, "avclasses", {{"Action", "set"}, {"Material", ""}, {"SortamentEx", "1"}, {"Nothing", ""}})
                .ErrorCode(),
            0);
  EXPECT_EQ(catalogue::AvailableClasses(), QStringList({"Material", "SortamentEx"}));
  EXPECT_TRUE(catalogue::IsClassAvailable("SORTAMENTEX"));
  EXPECT_FALSE(catalogue::IsClassAvailable("Shape"));
  // A set without class names empties the list, and an empty list restricts nothing: Shape,
  // refused three lines earlier, is available again.
  run(p, "avclasses", {{"Action", "set"}});
  EXPECT_TRUE(catalogue::AvailableClasses().isEmpty());
  EXPECT_TRUE(catalogue::IsClassAvailable("Shape"));
}

TEST_F(ObjectDialogBus, APropertyPickWithAnUnknownStartStillOpensAndCarriesError2) {
  IPellundProvider p = client("client");
  bool opened = false;
  whenDialogOpens([&](QDialog* d) {
    opened = true;
    d->reject();
  });
  pellund::IBOResponse& r = run(p, "selectproperty", {{"ObjectID", "VNOSUCH"}, {"Client", "0"}});
  EXPECT_TRUE(opened);
  // Code 2 reports the unknown start object, yet the picker was shown and the result attributes
  // are present, though empty. A client cannot take this code to mean that no window appeared.
  EXPECT_EQ(r.ErrorCode(), 2) << r.ErrorText().toStdString();
  EXPECT_EQ(r.Attributes().Find("ObjectID")->Value(), "");
  EXPECT_EQ(r.Attributes().Find("Name")->Value(), "");
}

TEST_F(ObjectDialogBus, ACancelledInstanceEditorLeavesNoInstance) {
  IPellundProvider p = client("client");
  const QString round = idOf("Sortament.allInstances->select(name = 'Круг горячекатаный')");
  const QString steel = idOf("Material.allInstances->select(name = 'Сталь 20')");
  // Counted instead of looked up, because the request gives an empty code; the count also catches
  // an instance left behind under any other name.
  const int before =
      int(bo::evaluateQuery(*catalogue::CatalogueMapper(), u"SortamentEx.allInstances").objects.size());
  // The mode is shared by the whole program, so the value from before the request is kept to show
  // that the editor puts it back.
  const bool editing = uikit::EditingMode();
  // Closing a new instance's editor asks whether to drop it: yes.
  ui.answer(uikit::AnswerYes);
  bool opened = false;
  whenDialogOpens([&](QDialog* d) {
    opened = true;
    d->reject();
  });
  pellund::IBOResponse& r = run(p, "objectnew",
                                {{"ClassID", "SortamentEx"},
                                 {"Sortament", round},
                                 {"Material", steel},
                                 {"Code", ""},
                                 {"TypoSize", "24"},
                                 {"ShowDialog", "1"}});
  EXPECT_TRUE(opened);
  EXPECT_EQ(r.ErrorCode(), 0) << r.ErrorText().toStdString();
  // Cancelling is not an error: the code stays 0, and the client learns of it from OK being "0"
  // and the ObjectID being empty.
  EXPECT_EQ(r.Attributes().Find("OK")->Value(), "0");
  EXPECT_EQ(r.Attributes().Find("ObjectID")->Value(), "");
  EXPECT_EQ(int(bo::evaluateQuery(*catalogue::CatalogueMapper(), u"SortamentEx.allInstances").objects.size()),
            before);
  EXPECT_EQ(catalogue::GetUndoManager()->Level(), -1);
  EXPECT_EQ(uikit::EditingMode(), editing) << "back to what it was";
}

// External classification: a leaf has no editor, and a node that still
// holds a leaf is kept.
TEST_F(ObjectDialogBus, ClassificationObjectsOpenNothingAndANodeWithLeavesStays) {
  bo::ObjectSystem& s = sampleCatalogue->system();
  // Gives a node or leaf its external key. Clients address such objects by that key with a prefix:
  // the key "N1" is requested below as "EK_N1".
  const auto make = [&](auto* o, const char* key) {
    o->Set_ExtKey(QString::fromLatin1(key));
    o->Set_RootKey(QString());
    return o;
  };
  auto* full = make(s.create<TClassificationNode>(), "N1");
  make(s.create<TClassificationNode>(), "N2");
  auto* leaf = make(s.create<TClassificationLeaf>(), "L1");
  leaf->setSingle(TClassificationLeaf::kpartOfM, full);
  catalogue::UpdateDatabase();
  // The link was set from the leaf's end; this makes sure the node sees it at its own end.
  // Otherwise N1 would be as empty as N2 and its survival would prove nothing.
  ASSERT_EQ(full->Get_partsM().Count(), 1);

  IPellundProvider p = client("client");
  bool opened = false;
  whenDialogOpens([&](QDialog* d) {
    opened = true;
    d->reject();
  });
  pellund::IBOResponse& r =
      run(p, "objectdialog", {{"ClassID", "ClassificationLeaf"}, {"ObjectID", "EK_L1"}});
  EXPECT_EQ(r.ErrorCode(), 0) << r.ErrorText().toStdString();
  EXPECT_EQ(r.Attributes().Count() + r.Count(), 0);
  EXPECT_FALSE(opened);

  // N1 holds the leaf L1 and must survive; N2 is empty and must go.
  const struct {
    QString objectId;
    bool kept;
  } nodes[] = {{"EK_N1", true}, {"EK_N2", false}};
  for (const auto& n : nodes) {
    pellund::IBOResponse& d =
        run(p, "objectdelete", {{"ClassID", "ClassificationNode"}, {"ObjectID", n.objectId}});
    // Deletion answers 0 for the kept node as well, so the code says nothing about the outcome.
    // The properties request below does: 0 if the node is still there, 2 if it is not.
    EXPECT_EQ(d.ErrorCode(), 0) << d.ErrorText().toStdString();
    pellund::IBOResponse& found = run(
        p, "properties", {{"Action", "get"}, {"ClassID", "ClassificationNode"}, {"ObjectID", n.objectId}});
    EXPECT_EQ(found.ErrorCode(), n.kept ? 0 : 2) << n.objectId.toStdString();
  }
}

TEST_F(ObjectDialogBus, AnInstanceConfirmedInItsEditorIsSavedUnderItsDesignation) {
  IPellundProvider p = client("client");
  const QString round = idOf("Sortament.allInstances->select(name = 'Круг горячекатаный')");
  const QString steel = idOf("Material.allInstances->select(name = 'Сталь 20')");
  whenDialogOpens([](QDialog* d) {
    auto* ok = d->findChild<QPushButton*>(QStringLiteral("btnOK"));
    ASSERT_NE(ok, nullptr);
    ok->click();
    // If OK did not close the editor, it is rejected so that the request can end; the checks on
    // the answer then fail instead of the test hanging.
    if (d->isVisible()) d->reject();
  });
  pellund::IBOResponse& r = run(p, "objectnew",
                                {{"ClassID", "SortamentEx"},
                                 {"Sortament", round},
                                 {"Material", steel},
                                 {"Code", "К-24"},
                                 {"TypoSize", "24"},
                                 {"ShowDialog", "true"}});
  ASSERT_EQ(r.ErrorCode(), 0) << r.ErrorText().toStdString();
  EXPECT_EQ(r.Attributes().Find("OK")->Value(), "1");
  const QString made = r.Attributes().Find("ObjectID")->Value();
  EXPECT_EQ(idOf("SortamentEx.allInstances->select(code = 'К-24')"), made);
  // The request carries no name. The program composes it from the assortment, the size 24 and the
  // material, and both lookups must lead to the one object answered.
  EXPECT_EQ(idOf("SortamentEx.allInstances->select(name = 'Круг 24 ГОСТ 2590-2006 / 20 ГОСТ 1050-2013')"),
            made);
  EXPECT_EQ(catalogue::GetUndoManager()->Level(), -1);
  EXPECT_FALSE(catalogue::HasUnsavedChanges(sampleCatalogue->system()));
}

// An editor a client opened meets another user's deletion at OK and asks
// whether to take its change back; the client leaves meanwhile: the box
// closes with the answer that writes nothing, the editor closes as the
// window of a departed client does, and no box is left for nobody.
TEST_F(ObjectDialogBus, AConflictBoxClosesWithItsClientAndNothingIsWritten) {
  const QString steel = idOf("Material.allInstances->select(name = 'Сталь 20')");
  ASSERT_FALSE(steel.isEmpty());
  // Boxes stay open as they do for a user.
  uikit::UiService& answering = uikit::uiService();
  uikit::setUiService(&uikit::desktopUiService());
  QString editorsClient, boxText;
  enum { EditorOpens, BoxShows, ClientLeft } step = EditorOpens;
  QTimer act;
  act.setInterval(20);
  QObject::connect(&act, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    switch (step) {
      case EditorOpens: {
        auto* editor = qobject_cast<QDialog*>(modal);
        // A QMessageBox is a QDialog too, so it is ruled out here; otherwise a box could be taken
        // for the editor.
        if (!editor || !editor->isVisible() || qobject_cast<QMessageBox*>(modal)) return;
        {
          // Another user deletes the material and saves.
          QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other_user");
          // Opens the same database file past the object system, so the program's copy of the
          // material knows nothing of the deletion until OK tries to save.
          other.setDatabaseName(sampleCatalogue->databaseFile());
          EXPECT_TRUE(other.open());
          QSqlQuery q(other);
          q.prepare("DELETE FROM MATERIAL WHERE OBJECTID = ?");
          q.addBindValue(steel);
          EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
          EXPECT_EQ(q.numRowsAffected(), 1);
        }
        // Outside the inner block on purpose: Qt wants the QSqlDatabase and QSqlQuery objects of a
        // connection destroyed before the connection is removed.
        QSqlDatabase::removeDatabase("other_user");
        // Gives OK something to write; an unchanged material might raise no conflict.
        editor->findChild<QLineEdit*>("edName")->setText("Сталь 20 изменённая");
        QPointer<QPushButton> ok = editor->findChild<QPushButton*>("btnOK");
        // The click is left to a later turn of the event loop. It blocks while the conflict box is
        // open, and this handler must return first so that step is BoxShows when the following
        // ticks look for the box.
        QTimer::singleShot(0, [ok] {
          if (ok) ok->click();
        });
        step = BoxShows;
        return;
      }
      case BoxShows: {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box || !box->isVisible()) return;
        // Copied now, since the box is about to close. Nobody presses a button in it: the
        // disconnect that follows is the only thing that ends it.
        boxText = box->text();
        QDBusConnection::disconnectFromBus(editorsClient);
        step = ClientLeft;
        return;
      }
      case ClientLeft:
        return;
    }
  });
  act.start();
  {
    // The inner block lets go of the connection and the provider object before the timer
    // disconnects the client; while either held it, the connection would stay open and the client
    // would not have left.
    QDBusConnection connection = bus.connect("editor");
    IPellundProvider theirs = IPellundProvider::Create(connection);
    theirs.Request().SetName("objectdialog");
    for (const auto& [name, value] :
         Attrs{{"ClassID", "Material"}, {"ObjectID", steel}, {"ReadOnly", "false"}})
      theirs.Request().Attributes().Add(name, value);
    ASSERT_TRUE(theirs.SendExecute());
    editorsClient = connection.name();
  }
  const bool closed = QTest::qWaitFor([&] { return step == ClientLeft && !uikit::HasOpenDialogs(); }, 30000);
  act.stop();
  EXPECT_TRUE(closed) << "stopped at step " << step << ", dialogs open: " << uikit::OpenDialogs().size();
  // Whatever stayed is closed here, so the test ends.
  while (uikit::HasOpenDialogs()) {
    for (QWidget* d : uikit::OpenDialogs()) uikit::RejectDialog(d);
    QTest::qWait(50);
  }
  uikit::setUiService(&answering);
  EXPECT_TRUE(boxText.contains("Сталь 20")) << boxText.toStdString();
  // Waited for, because a window gone from the list does not yet prove that its editor has closed
  // its level.
  EXPECT_TRUE(QTest::qWaitFor([] { return catalogue::GetUndoManager()->Level() == -1; }, 5000))
      << "no level left open";
  // Nothing written: the other user's deletion stands.
  QSqlDatabase check = QSqlDatabase::addDatabase("QSQLITE", "check");
  check.setDatabaseName(sampleCatalogue->databaseFile());
  ASSERT_TRUE(check.open());
  QSqlQuery q(check);
  // Asks the file itself and not the objects in memory. The pattern covers both the old name and
  // the one typed into the editor, so 0 means that the row was neither brought back nor written
  // with the change.
  ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM MATERIAL WHERE NAME LIKE 'Сталь 20%'"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 0);
  q.finish();
  check.close();
  QSqlDatabase::removeDatabase("check");
  // Other clients' changes are served again.
  IPellundProvider second = client("second");
  // The same kind of request was refused with 13 while an editor was open, so 0 shows that the
  // departed client left no lock behind.
  EXPECT_EQ(run(second, "objectnew", {{"ClassID", "MaterialGroup"}, {"Name", "После ухода"}}).ErrorCode(), 0);
}

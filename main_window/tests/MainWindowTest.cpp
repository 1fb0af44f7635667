// The catalogue window on the offscreen platform over a copy of the sample
// catalogue: its trees and their order, expanding, the path line and the
// selection table, references made and located, the saved layout, closing
// while automation clients hold objects, and the models' checks.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <optional>

#include "admin/AdminCommon.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/CatalogueServices.h"
#include "catalogue/ClipBoard.h"
#include "catalogue/SavedObject.h"
#include "catalogue/UndoManager.h"
#include "catalogue/UnitsPresentation.h"
#include "catalogue/testing/OwnWindowContext.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "core/widgets/Help.h"
#include "main_window/favourites/FavouritesWindow.h"
#include "main_window/panels/MaterialAppPanel.h"
#include "main_window/panels/ObjectsPanel.h"
#include "main_window/panels/TypoSizesPanel.h"
#include "main_window/settings/Fonts.h"
#include "main_window/tests/CatalogueWindowFixture.h"
#include "main_window/window/MainWindow.h"
#include "main_window/window/MainWindowPanels.h"
#include "main_window/window/SecondaryForms.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/testkit/TempHome.h"
#include "platform/testkit/WhenModal.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OutlookBar.h"
#include "platform/ui/PanelStatusBar.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace {

using namespace mainwindow;

QStringList rootTexts(TfrmMain& w, int kind) {
  QStringList out;
  auto* m = w.TreeModel(kind);
  for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, 0).data().toString();
  return out;
}

bo::BusinessObject* first(const QString& ocl, const QString& name) {
  bo::ocl::Variables v;
  v.set(QStringLiteral("varName"), bo::ocl::Element::fromValue(name));
  const auto e = bo::evaluateQuery(*catalogue::CatalogueMapper(), ocl, &v);
  return e.objects.empty() ? e.object : e.objects.front();
}

void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Selects the link's sortament under its material in the materials tree.
bool locateLink(TfrmMain& w, bo::BusinessObject* link) {
  bo::ObjectSystem& s = *catalogue::CatalogueSystem();
  catalogue::TSavedObject ref(bo::ocl::evaluate(s, link, u"sortament").object);
  ref.InsertObject(bo::ocl::evaluate(s, link, u"material").object);
  ref.Kind = KindMaterial;
  return w.LocateObject(ref, false);
}

// Counts the events of one type a widget gets.
class EventCounter : public QObject {
 public:
  EventCounter(QObject* watched, QEvent::Type type, int& count) : type_(type), count_(count) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) ++count_;
    return false;
  }

 private:
  QEvent::Type type_;
  int& count_;
};

class MainWindow : public testfixture::CatalogueWindowTest {};

TEST_F(MainWindow, HeadersAndTreesStandInTheirOrderWithSortedRoots) {
  ASSERT_TRUE(catalogue::SystemOpened());
  TfrmMain w(sampleCatalogue.session());
  testfixture::dropStartWarnings();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QStringList names{"HeaderMaterial", "HeaderProcessing", "HeaderShape", "HeaderDoc", "HeaderClassify"};
  const QStringList captions{"Материалы", "Обработки", "Формы", "Документы", "Внешний классификатор"};
  for (int h = 0; h < 5; ++h) {
    EXPECT_EQ(w.OutlookBar()->headerButton(h)->objectName(), names[h]);
    EXPECT_EQ(w.OutlookBar()->headerCaption(h), captions[h]);
  }
  // Without the legacy library the classifier header stays hidden and refused.
  EXPECT_FALSE(w.OutlookBar()->isHeaderVisible(HeaderClassify));
  EXPECT_FALSE(w.OutlookBar()->setCurrentIndex(HeaderClassify));
  EXPECT_EQ(w.CurrentTreeKind(), KindMaterial);
  EXPECT_EQ(w.Status()->panelCount(), 6);
  EXPECT_EQ(w.Status()->panelText(0), QStringLiteral("Режим"));
  EXPECT_EQ(w.Status()->panelText(1), QStringLiteral("Чтение"));

  EXPECT_EQ(rootTexts(w, KindMaterial), (QStringList{"Стали", "Цветные металлы и сплавы", "Чугуны"}))
      << rootTexts(w, KindMaterial).join(" | ").toStdString();
  // The other trees are bound when their header is first entered.
  EXPECT_EQ(w.TreeModel(KindShape)->rowCount(), 0);
  struct Case {
    int header;
    int kind;
  };
  for (const Case c :
       {Case{HeaderProcessing, KindProcessing}, Case{HeaderShape, KindShape}, Case{HeaderDoc, KindDocMat}}) {
    ASSERT_TRUE(w.OutlookBar()->setCurrentIndex(c.header));
    settle();
    EXPECT_EQ(w.CurrentTreeKind(), c.kind);
    QStringList roots = rootTexts(w, c.kind);
    EXPECT_FALSE(roots.isEmpty()) << c.kind;
    QStringList sorted = roots;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(roots, sorted) << c.kind;
  }
  EXPECT_EQ(w.OutlookBar()->headerCaption(HeaderDoc), QStringLiteral("Документы на материалы"));
  // Its first node is selected the first time it is shown, and the path line names it.
  EXPECT_EQ(w.Tree(KindDocMat)->currentIndex().row(), 0);
  EXPECT_EQ(w.PathSegments().value(0), QStringLiteral("Документы на материалы"));
  EXPECT_TRUE(rootTexts(w, KindDocMat).contains(QStringLiteral("ГОСТ 1050-2013")));
  w.ShowDocumentTree(KindDocSort);
  settle();
  EXPECT_EQ(w.CurrentTreeKind(), KindDocSort);
  EXPECT_EQ(w.OutlookBar()->headerCaption(HeaderDoc), QStringLiteral("Документы на сортаменты"));
  EXPECT_TRUE(rootTexts(w, KindDocSort).contains(QStringLiteral("ГОСТ 2590-2006")));
  EXPECT_TRUE(w.Tree(KindDocSort)->isVisible());
  EXPECT_FALSE(w.Tree(KindDocMat)->isVisible());
  ASSERT_TRUE(w.OutlookBar()->setCurrentIndex(HeaderMaterial));
  EXPECT_EQ(w.OutlookBar()->headerCaption(HeaderDoc), QStringLiteral("Документы"));

  for (int k = 0; k < KindCount; ++k) {
    QAbstractItemModelTester tester(w.TreeModel(k), QAbstractItemModelTester::FailureReportingMode::Fatal);
  }
}

TEST_F(MainWindow, ExpandingAGroupShowsItsPartsAndTheSelectionFollows) {
  TfrmMain w(sampleCatalogue.session());
  testfixture::dropStartWarnings();
  w.show();
  QAbstractItemModelTester tester(w.TreeModel(KindMaterial),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  QTreeView* tree = w.Tree(KindMaterial);
  auto* model = w.TreeModel(KindMaterial);
  const QModelIndex steels = model->index(0, 0);
  ASSERT_EQ(steels.data().toString(), QStringLiteral("Стали"));
  tree->expand(steels);
  settle();
  ASSERT_GT(model->rowCount(steels), 0);
  const QModelIndex group = model->index(0, 0, steels);
  EXPECT_TRUE(IsOf(model->objectAt(group), QStringLiteral("MaterialGroup")));
  tree->expand(group);
  settle();
  ASSERT_GT(model->rowCount(group), 0);
  const QModelIndex material = model->index(0, 0, group);
  EXPECT_TRUE(IsOf(model->objectAt(material), QStringLiteral("Material")));

  tree->setCurrentIndex(material);
  const TSelectionEntry& e = w.SelectionTable()[KindMaterial];
  EXPECT_EQ(e.Material, model->objectAt(material));
  EXPECT_EQ(e.Sortament, nullptr);
  const QStringList path{"Материалы", "Стали", group.data().toString(), material.data().toString()};
  EXPECT_EQ(w.PathSegments(), path);
  EXPECT_FALSE(w.PathText().isEmpty());
  EXPECT_EQ(w.PropertiesPanel()->Object(), model->objectAt(material));

  // A material with sortaments: its sortament under it fills both fields,
  // and the reference names both, the material first.
  bo::BusinessObject* steel45 =
      first(QStringLiteral("Material.allInstances->select(name=varName)"), "Сталь 45");
  ASSERT_NE(steel45, nullptr);
  const auto ref = catalogue::TSavedObject(steel45);
  ASSERT_TRUE(w.LocateObject(catalogue::TSavedObject::CreateFromText(*catalogue::CatalogueSystem(),
                                                                     catalogue::GetObjectReference(steel45)),
                             true));
  const QModelIndex m45 = tree->currentIndex();
  EXPECT_EQ(model->objectAt(m45), steel45);
  ASSERT_GT(model->rowCount(m45), 0);
  tree->setCurrentIndex(model->index(0, 0, m45));
  EXPECT_EQ(w.SelectionTable()[KindMaterial].Material, steel45);
  ASSERT_NE(w.SelectionTable()[KindMaterial].Sortament, nullptr);
  int kind = -1;
  const auto refPath = w.MakeReference(nullptr, &kind);
  ASSERT_EQ(refPath.size(), 2u);
  EXPECT_EQ(kind, KindMaterial);
  EXPECT_EQ(refPath[0], steel45);
  EXPECT_TRUE(IsOf(refPath[1], QStringLiteral("Sortament")));
  // The properties panel gets the link of the two.
  EXPECT_TRUE(IsOf(w.PropertiesPanel()->Object(), QStringLiteral("SortamentMaterial")));
  // Through the window opener, as other windows call it.
  const QString text = uikit::windowOpener().call(kMakeReference, nullptr);
  EXPECT_TRUE(text.startsWith(QStringLiteral("0;"))) << text.toStdString();
  EXPECT_EQ(uikit::windowOpener().call(kCurrentTreeKind), KindMaterial);
}

TEST_F(MainWindow, LocatesMaterialsInstancesAndWarnsOfWhatItCannotFind) {
  TfrmMain w(sampleCatalogue.session());
  testfixture::dropStartWarnings();
  w.show();
  bo::ObjectSystem& s = *catalogue::CatalogueSystem();
  bo::BusinessObject* steel45 =
      first(QStringLiteral("Material.allInstances->select(name=varName)"), "Сталь 45");
  ASSERT_NE(steel45, nullptr);

  // A material, as a reference text through the opener.
  EXPECT_TRUE(uikit::windowOpener().call(kLocateReference, catalogue::GetObjectReference(steel45)));
  EXPECT_EQ(w.TreeModel(KindMaterial)->objectAt(w.Tree(KindMaterial)->currentIndex()), steel45);
  EXPECT_TRUE(ui.boxes().isEmpty());

  // A sortament instance: material, sortament, instance; the sortament node is selected.
  bo::BusinessObject* instance =
      bo::ocl::evaluate(s, steel45, u"sortamentMaterial.sortamentEx->first").object;
  ASSERT_NE(instance, nullptr);
  bo::BusinessObject* sortament = bo::ocl::evaluate(s, instance, u"sortamentMaterial.sortament").object;
  catalogue::TSavedObject ref(instance);
  ref.InsertObject(sortament);
  ref.InsertObject(steel45);
  ref.Kind = KindMaterial;
  ASSERT_TRUE(w.LocateObject(ref, false));
  EXPECT_EQ(w.TreeModel(KindMaterial)->objectAt(w.Tree(KindMaterial)->currentIndex()), sortament);
  EXPECT_EQ(w.SelectionTable()[KindMaterial].Sortament, sortament);
  // The typo-sizes panel shows the instance, of its typo-size.
  auto* typoSizes = w.findChild<TfrmTypoSizes*>();
  EXPECT_EQ(typoSizes->CurrentTypoSize(), bo::ocl::evaluate(s, instance, u"typoSizeValue").object);
  EXPECT_EQ(typoSizes->CurrentInstance(), instance);
  EXPECT_TRUE(ui.boxes().isEmpty());
  // Another program's change redraws its instances (a template changed).
  int painted = 0;
  EventCounter paints(typoSizes->dbgSortamentEx->viewport(), QEvent::Paint, painted);
  uikit::windowOpener().call(kRefreshInstanceGrid);
  QCoreApplication::processEvents();
  EXPECT_GT(painted, 0);

  // The same material in the sortament standards tree: document, sortament, material.
  catalogue::TSavedObject doc(steel45);
  doc.InsertObject(sortament);
  doc.InsertObject(bo::ocl::evaluate(s, sortament, u"gost_SORT").object);
  doc.Kind = KindDocSort;
  ASSERT_TRUE(w.LocateObject(doc, false));
  EXPECT_EQ(w.CurrentTreeKind(), KindDocSort);
  EXPECT_EQ(w.OutlookBar()->currentIndex(), HeaderDoc);
  EXPECT_EQ(w.TreeModel(KindDocSort)->objectAt(w.Tree(KindDocSort)->currentIndex()), steel45);
  EXPECT_EQ(w.SelectionTable()[KindDocSort].GOST, doc.Objects.front());

  // A material is not in the shapes tree: warned, with the reference's caption.
  catalogue::TSavedObject lost(steel45);
  lost.Kind = KindShape;
  EXPECT_FALSE(w.LocateObject(lost, true));
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].flags, 48);
  EXPECT_TRUE(ui.boxes()[0].text.contains(QStringLiteral("Не удается найти объект")));
  EXPECT_TRUE(ui.boxes()[0].text.startsWith(lost.GetCaption())) << ui.boxes()[0].text.toStdString();
  // A reference that resolves to nothing does nothing.
  EXPECT_TRUE(w.LocateReference(QStringLiteral("0;Material:NO-SUCH-ID")));
  EXPECT_EQ(ui.boxes().size(), 1) << ui.boxes().last().text.toStdString();
}

// A click on another header shows that tree's object in every docked panel:
// none while nothing is selected there, the earlier object again on the way
// back.
TEST_F(MainWindow, SwitchingHeadersShowsTheNewTreesObjectInThePanels) {
  TfrmMain w(sampleCatalogue.session());
  testfixture::dropStartWarnings();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  bo::ObjectSystem& s = *catalogue::CatalogueSystem();
  auto* steel45 = first(QStringLiteral("Material.allInstances->select(name=varName)"), "Сталь 45");
  ASSERT_NE(steel45, nullptr);
  bo::BusinessObject* link = bo::ocl::evaluate(s, steel45, u"sortamentMaterial->first").object;
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(locateLink(w, link));
  auto* typoSizes = w.findChild<TfrmTypoSizes*>();
  auto* objects = w.findChild<TfrmObjects*>();
  auto* materialApp = w.findChild<TfrmMaterialApp*>();
  ASSERT_TRUE(typoSizes && objects && materialApp);
  ASSERT_EQ(typoSizes->SortamentMaterial(), link);
  ASSERT_EQ(objects->Object(), link);

  // The tree takes the focus with its header, which makes its first node
  // current when none was.
  auto nodeOf = [&](int header) {
    const int kind = header == HeaderDoc ? KindDocMat : TreeOfHeader(header, 0);
    return w.TreeModel(kind)->objectAt(w.Tree(kind)->currentIndex());
  };
  struct Case {
    const char* name;
    int header;
    bo::BusinessObject* link;
    bo::BusinessObject* material;
    bool groupNode;  // the objects and properties panels show the tree's node, else the link
  };
  const Case cases[] = {
      {"processings, a group", HeaderProcessing, nullptr, nullptr, true},
      {"back to materials", HeaderMaterial, link, steel45, false},
      {"shapes, a group", HeaderShape, nullptr, nullptr, true},
      // A document alone gives the panels nothing.
      {"documents, a document", HeaderDoc, nullptr, nullptr, false},
      {"materials again", HeaderMaterial, link, steel45, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTest::mouseClick(w.OutlookBar()->headerButton(c.header), Qt::LeftButton);
    ASSERT_EQ(w.OutlookBar()->currentIndex(), c.header);
    bo::BusinessObject* shown = c.link;
    if (c.groupNode) {
      shown = nodeOf(c.header);
      ASSERT_NE(shown, nullptr);
      EXPECT_TRUE(IsOf(shown, QStringLiteral("AbsTreeNode")));
    }
    EXPECT_EQ(typoSizes->SortamentMaterial(), c.link);
    EXPECT_EQ(objects->Object(), shown);
    EXPECT_EQ(w.PropertiesPanel()->Object(), shown);
    EXPECT_EQ(materialApp->Material(), c.material);
  }
}

TEST_F(MainWindow, LayoutIsSavedOnCloseAndRestoredOnTheNextOpen) {
  {
    TfrmMain w(sampleCatalogue.session());
    testfixture::dropStartWarnings();
    w.show();
    // A new settings file: the key is made, the design stays.
    EXPECT_EQ(w.width(), 1000);
    // Inside the test screen: bounds beyond it are fitted into it.
    w.setGeometry(40, 50, 700, 640);
    w.findChild<QSplitter*>("cxSplitter2")->setSizes({310, 590});
    w.findChild<QWidget*>("pnObjects")->hide();
    QSignalSpy closed(&w, &TfrmMain::closed);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(closed.size(), 1);
  }
  core::FreeConfigRegistry();
  const QByteArray config = testkit::readFile(home.settingsFolder() + "/config.xml");
  for (const QString& name : LayoutValueNames())
    EXPECT_TRUE(config.contains(name.toUtf8())) << name.toStdString();
  TfrmMain w(sampleCatalogue.session());
  testfixture::dropStartWarnings();
  w.show();
  EXPECT_EQ(w.geometry().size(), QSize(700, 640));
  EXPECT_EQ(w.findChild<QSplitter*>("cxSplitter2")->sizes().value(0), 310);
  EXPECT_TRUE(w.findChild<QWidget*>("pnObjects")->isHidden());
  EXPECT_FALSE(w.findChild<QWidget*>("pnProperties")->isHidden());
}

// Bounds saved on a larger screen reopen fitted into this one: the title
// bar and the status bar on it.
TEST_F(MainWindow, BoundsSavedOnALargerScreenReopenInsideThisOne) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  {
    core::TBORegistry& r = core::GetConfigRegistry();
    r.OpenKey(kLayoutKey, true);
    r.WriteInteger(QStringLiteral("Left"), available.left());
    r.WriteInteger(QStringLiteral("Top"), available.top());
    r.WriteInteger(QStringLiteral("Width"), available.width() + 256);
    r.WriteInteger(QStringLiteral("Height"), available.height() + 232);
    r.WriteBool(QStringLiteral("StatusBar"), true);
    r.SaveToFile();
  }
  core::FreeConfigRegistry();
  TfrmMain w(sampleCatalogue.session());
  testfixture::dropStartWarnings();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QRect frame = w.frameGeometry();
  EXPECT_TRUE(available.contains(frame))
      << frame.x() << "," << frame.y() << " " << frame.width() << "×" << frame.height();
  EXPECT_GT(w.geometry().top(), available.top()) << "room for the title bar";
  auto* status = w.findChild<uikit::TPanelStatusBar*>(QStringLiteral("StatusBar"));
  ASSERT_TRUE(status && status->isVisible());
  EXPECT_LE(status->mapTo(&w, QPoint(0, status->height())).y() + w.geometry().top(), available.bottom() + 1);
}

// Each start restores what the last one saved: starts in a row, one of them
// never showing the window, show the window, the outlook bar and the three
// panels at the sizes the user left.
TEST_F(MainWindow, RestoringTheLayoutAgainAndAgainKeepsEverySize) {
  auto sizesOf = [](TfrmMain& w) {
    QList<QList<int>> sizes;
    for (const char* name : {"cxSplitter2", "srProperties", "srObjects"})
      sizes << w.findChild<QSplitter*>(QString::fromLatin1(name))->sizes();
    const QRect g = w.geometry();
    sizes << QList<int>{g.x(), g.y(), g.width(), g.height()};
    return sizes;
  };
  auto split = [](TfrmMain& w, const char* name, int first, int second) {
    auto* splitter = w.findChild<QSplitter*>(QString::fromLatin1(name));
    const QList<int> now = splitter->sizes();
    const int total = now.value(0) + now.value(1);
    splitter->setSizes(first > 0 ? QList<int>{first, total - first} : QList<int>{total - second, second});
  };
  QList<QList<int>> left;
  {
    TfrmMain w(sampleCatalogue.session());
    testfixture::dropStartWarnings();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.setGeometry(30, 40, 760, 720);  // inside the test screen
    settle();
    split(w, "cxSplitter2", 300, 0);
    split(w, "srProperties", 150, 0);
    split(w, "srObjects", 0, 179);
    left = sizesOf(w);
    ASSERT_EQ(left[2].value(1), 179);
    ASSERT_TRUE(w.close());
  }
  for (int start = 1; start <= 5; ++start) {
    SCOPED_TRACE(start);
    core::FreeConfigRegistry();  // read from the file, as a new process does
    TfrmMain w(sampleCatalogue.session());
    testfixture::dropStartWarnings();
    if (start == 3) {
      // An automation start closes without ever showing the window.
      QSignalSpy closed(&w, &TfrmMain::closed);
      w.close();
      ASSERT_EQ(closed.size(), 1);
      continue;
    }
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    settle();
    EXPECT_EQ(sizesOf(w), left);
    ASSERT_TRUE(w.close());
  }
}

// The window works on the clipboard and the settings store its session
// hands: a copy into the program's clipboard does not reach it, and its
// layout is read from and saved into the handed store only.
TEST_F(MainWindow, WorksOnTheClipboardAndSettingsItsSessionHands) {
  cattest::OwnWindowContext own;
  own.settings().OpenKey(kLayoutKey, true);
  for (const auto& [name, value] : {std::pair{"Left", 20}, {"Top", 30}, {"Width", 720}, {"Height", 600}})
    own.settings().WriteInteger(QString::fromLatin1(name), value);
  // The clipboard command shows in the editing mode only.
  struct Editing {
    Editing() { uikit::SetEditingMode(true); }
    ~Editing() { uikit::SetEditingMode(false); }
  } editing;
  auto* steel = sampleCatalogue.first<TMaterial>("Material.allInstances->select(name=varName)", "Сталь 45");
  ASSERT_NE(steel, nullptr);
  catalogue::GetClipBoard().Clear(false);
  {
    TfrmMain w(own.over(sampleCatalogue.session()));
    testfixture::dropStartWarnings();
    w.show();
    EXPECT_EQ(w.geometry().size(), QSize(720, 600)) << "the handed store's layout";
    QAction* clipBoard = w.Command(ActionClipBoardInfo);
    EXPECT_FALSE(clipBoard->isEnabled());
    catalogue::GetClipBoard().Add(steel);
    w.UpdateCommands();
    EXPECT_FALSE(clipBoard->isEnabled()) << "the program's clipboard is not the window's";
    own.clipBoard().Add(steel);
    EXPECT_TRUE(clipBoard->isEnabled());
    own.clipBoard().Clear(true);
    EXPECT_FALSE(clipBoard->isEnabled());
    w.resize(780, 640);
    ASSERT_TRUE(w.close());
  }
  catalogue::GetClipBoard().Clear(false);
  ASSERT_TRUE(own.settings().OpenKey(kLayoutKey, false));
  EXPECT_EQ(own.settings().ReadInteger(QStringLiteral("Width"), false, 0), 780);
  EXPECT_FALSE(core::GetConfigRegistry().FindKey(kLayoutKey)) << "nothing saved into the program's store";
}

// The catalogue window in read mode over an instance of a link given
// technical conditions, which copying needs; read mode and an empty
// clipboard afterwards.
class TypoSizesInWindow : public MainWindow {
 protected:
  void SetUp() override {
    uikit::SetEditingMode(false);
    w.emplace(sampleCatalogue.session());
    testfixture::dropStartWarnings();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&*w));
    auto* steel45 = first(QStringLiteral("Material.allInstances->select(name=varName)"), "Сталь 45");
    ASSERT_NE(steel45, nullptr);
    link = dynamic_cast<TSortamentMaterial*>(
        bo::ocl::evaluate(s, steel45, u"sortamentMaterial->select(sortamentEx->notEmpty)->first").object);
    ASSERT_NE(link, nullptr);
    auto* tu = s.create<TGOST_TU>();
    tu->Set_Name(QStringLiteral("ТУ 14-1-0000-2020"));
    link->Set_gost_TU(tu);
    instance = bo::ocl::evaluate(s, link, u"sortamentEx->first").object;
    ASSERT_NE(instance, nullptr);
  }
  void TearDown() override {
    w.reset();
    uikit::SetEditingMode(false);
    catalogue::GetClipBoard().Clear(false);
  }
  bo::ObjectSystem& s = *catalogue::CatalogueSystem();
  std::optional<TfrmMain> w;
  TSortamentMaterial* link = nullptr;
  bo::BusinessObject* instance = nullptr;
};

// The typo-sizes panel follows the window's editing mode: in editing mode
// "Копировать" and "Удалить экземпляр сортамента" are offered on an instance
// and work from their keys; back in read mode copy hides and delete is off.
TEST_F(TypoSizesInWindow, TypoSizesPanelCopiesAndDeletesInstancesInTheWindowsEditingMode) {
  TfrmMain& w = *this->w;
  ASSERT_TRUE(locateLink(w, link));
  auto* panel = w.findChild<TfrmTypoSizes*>();
  ASSERT_EQ(panel->SortamentMaterial(), link);
  auto clickRow = [](QTableView* grid, int row, int column) {
    ASSERT_GE(row, 0);
    const QModelIndex cell = grid->model()->index(row, column);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    ASSERT_TRUE(grid->hasFocus());
  };
  auto rowOf = [](const std::vector<bo::BusinessObject*>& rows, bo::BusinessObject* o) {
    const auto it = std::find(rows.begin(), rows.end(), o);
    return it == rows.end() ? -1 : int(it - rows.begin());
  };
  clickRow(panel->dbgTypoSizes,
           rowOf(panel->TypoSizes(), bo::ocl::evaluate(s, instance, u"typoSizeValue").object), 0);
  QTableView* grid = panel->dbgSortamentEx;
  auto clickInstance = [&] { clickRow(grid, rowOf(panel->Instances(), instance), 1); };
  auto offered = [&] {
    QStringList names;
    for (QAction* a : grid->actions())
      if (a->isVisible() && a->isEnabled()) names << a->objectName();
    return names;
  };
  clickInstance();
  ASSERT_EQ(panel->CurrentInstance(), instance);
  EXPECT_TRUE(offered().contains(QStringLiteral("ActionInformSE")));
  EXPECT_FALSE(offered().contains(QStringLiteral("ActionCopySE")));
  EXPECT_FALSE(offered().contains(QStringLiteral("ActionDeleteSE")));

  w.Command(ActionEditor)->trigger();
  ASSERT_TRUE(uikit::EditingMode());
  clickInstance();
  EXPECT_TRUE(offered().contains(QStringLiteral("ActionCopySE")));
  EXPECT_TRUE(offered().contains(QStringLiteral("ActionDeleteSE")));
  QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(catalogue::GetClipBoard().Count(), 1);
  EXPECT_TRUE(ui.boxes().isEmpty());
  // The copy makes the clipboard window reachable.
  int clipBoardShown = 0;
  uikit::ScopedWindowEntry clipBoardWindow(kShowClipBoard,
                                           [&](const catalogue::WindowContext&) { ++clipBoardShown; });
  ASSERT_TRUE(w.Command(ActionClipBoardInfo)->isEnabled());
  w.Command(ActionClipBoardInfo)->trigger();
  EXPECT_EQ(clipBoardShown, 1);

  std::vector<bo::BusinessObject*> asked;
  uikit::ScopedWindowEntry confirmation(editors::kDeleteSortamentEx, [&](bo::BusinessObject* o) {
    asked.push_back(o);
    o->Delete();
    return true;
  });
  QTest::keyClick(grid, Qt::Key_Delete);
  EXPECT_EQ(asked, std::vector<bo::BusinessObject*>{instance});
  EXPECT_EQ(rowOf(panel->Instances(), instance), -1);
  EXPECT_EQ(catalogue::GetClipBoard().Count(), 0);

  w.Command(ActionEditor)->trigger();
  EXPECT_FALSE(panel->ActionCopySE->isVisible());
  EXPECT_FALSE(panel->ActionDeleteSE->isEnabled());
}

TEST_F(MainWindow, ClosingIsRefusedWhileAutomationClientsHoldObjects) {
  TfrmMain w(sampleCatalogue.session());
  testfixture::dropStartWarnings();
  int held = 1;
  w.SetAutomationObjectCount([&] { return held; });
  w.show();
  QSignalSpy closed(&w, &TfrmMain::closed);
  EXPECT_FALSE(w.close());
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(closed.size(), 0);
  held = 0;
  w.show();
  EXPECT_TRUE(w.close());
  EXPECT_EQ(closed.size(), 1);
}

// The focus leaving a dying tree must not update the commands of a window
// already half destroyed.
TEST_F(MainWindow, DestroyedWhileATreeHoldsTheFocus) {
  auto w = std::make_unique<TfrmMain>(sampleCatalogue.session());
  testfixture::dropStartWarnings();
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  QTreeView* tree = w->Tree(KindMaterial);
  tree->setFocus();
  settle();
  ASSERT_EQ(QApplication::focusWidget(), tree);
  w.reset();
  settle();
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST_F(MainWindow, DeferredMessagesShowWhenTheWindowIsIdle) {
  TfrmMain w(sampleCatalogue.session());
  testfixture::dropStartWarnings();
  core::AddDeferredMessage(QStringLiteral("Отложенное сообщение"), 48);
  EXPECT_TRUE(ui.boxes().isEmpty());  // not while the window is hidden
  w.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.boxes().isEmpty(); })) << "no box while the window is idle";
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Отложенное сообщение"));
}

// No units server at start: one warning once the window is idle, and the
// window works on; the groups of the three trees are read at start, their
// materials are not.
TEST_F(MainWindow, WithoutAUnitsServerItWarnsOnceAndGoesOnWithTheGroupsRead) {
  ASSERT_TRUE(!catalogue::PropValuePresentation() || !catalogue::PropValuePresentation()->Server());
  TfrmMain w(sampleCatalogue.session());
  bo::ObjectSystem& s = *catalogue::CatalogueSystem();
  const auto inMemory = [&](const bo::ClassInfo& cls) {
    int n = 0;
    for (bo::BusinessObject* o : s.extentObjects(cls)) n += o != nullptr;
    return n;
  };
  struct Kind {
    const bo::ClassInfo& cls;
    const char* stored;
  };
  const Kind kinds[] = {{TMaterialGroup::staticClassInfo(), "MaterialGroup.allInstances"},
                        {TShapeGroup::staticClassInfo(), "ShapeGroup.allInstances"},
                        {TProcessingGroup::staticClassInfo(), "ProcessingGroup.allInstances"}};
  const int materials = inMemory(TMaterial::staticClassInfo());
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.stored);
    const int before = inMemory(k.cls);
    const size_t stored =
        bo::evaluateQuery(*catalogue::CatalogueMapper(), QString::fromLatin1(k.stored)).objects.size();
    EXPECT_GT(stored, 0u);
    EXPECT_EQ(size_t(before), stored);
  }
  EXPECT_LT(materials, 5) << "materials wait until a group opens";

  EXPECT_TRUE(ui.boxes().isEmpty()) << "not while the window is hidden";
  w.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.boxes().isEmpty(); }));
  settle();
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, "Ошибка инициализации сервера единиц измерения");
  EXPECT_GE(rootTexts(w, KindMaterial).size(), 3) << "the program goes on";
}

// Object-help mode: the next click on a control with a topic opens that
// topic and runs nothing; then the mode is off. Esc leaves it without help.
TEST_F(MainWindow, ObjectHelpOpensTheClickedControlsTopicThenEnds) {
  core::SetHelpFolder(home.settingsFolder());
  for (const char* topic : {"50", "65", "54"})
    testkit::writeFile(home.settingsFolder() + "/" + topic + ".html", "<p>");
  TfrmMain w(sampleCatalogue.session());
  testfixture::dropStartWarnings();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QWidget* helpButton = w.CommandButton(ActionObjectHelp);
  ASSERT_NE(helpButton, nullptr);
  const auto modeOn = [&] {
    QTest::mouseClick(helpButton, Qt::LeftButton);
    return w.Command(ActionObjectHelp)->isChecked();
  };
  struct Case {
    const char* what;
    std::function<QWidget*()> target;
    QString page;
  };
  const Case cases[] = {
      {"the materials tree", [&] { return w.Tree(KindMaterial)->viewport(); }, "50.html"},
      {"the status bar", [&] { return static_cast<QWidget*>(w.Status()); }, "65.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.clear();
    ASSERT_TRUE(modeOn());
    const QModelIndex before = w.Tree(KindMaterial)->currentIndex();
    QTest::mouseClick(c.target(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(ui.openedUrls().size(), 1);
    EXPECT_TRUE(ui.openedUrls()[0].toLocalFile().endsWith(c.page))
        << ui.openedUrls()[0].toString().toStdString();
    EXPECT_FALSE(w.Command(ActionObjectHelp)->isChecked()) << "the mode ends";
    EXPECT_EQ(w.Tree(KindMaterial)->currentIndex(), before) << "the click ran nothing";
    QTest::mouseClick(c.target(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(ui.openedUrls().size(), 1) << "the next click acts as usual";
  }
  ui.clear();
  ASSERT_TRUE(modeOn());
  QTest::keyClick(w.Tree(KindMaterial), Qt::Key_Escape);
  EXPECT_FALSE(w.Command(ActionObjectHelp)->isChecked());
  QTest::mouseClick(w.Tree(KindMaterial)->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(ui.openedUrls().isEmpty());
  EXPECT_TRUE(ui.boxes().isEmpty());
}

// "Показать применяемость сортамента" is in the View menu and the tool
// bar's View drop-down, and its mark comes back at the next start.
TEST_F(MainWindow, SortamentApplicabilityIsInTheViewMenusAndStoredAcrossStarts) {
  for (bool expected : {false, true, false}) {
    SCOPED_TRACE(expected);
    TfrmMain w(sampleCatalogue.session());
    testfixture::dropStartWarnings();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* panel = w.findChild<TfrmTypoSizes*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Ability(), expected);
    EXPECT_TRUE(w.findChild<QMenu*>("pmView")->actions().contains(panel->ActionAbility));
    // The command acts on a material's sortament.
    auto* steel45 = first(QStringLiteral("Material.allInstances->select(name=varName)"), "Сталь 45");
    ASSERT_NE(steel45, nullptr);
    ASSERT_TRUE(locateLink(
        w, bo::ocl::evaluate(*catalogue::CatalogueSystem(), steel45, u"sortamentMaterial->first").object));
    settle();
    EXPECT_EQ(panel->Ability(), expected);
    QMenu* view = w.menuBar()->findChild<QMenu*>("miView");
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(w.menuBar(), Qt::LeftButton, {},
                      w.menuBar()->actionGeometry(view->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }));
    const QRect at = view->actionGeometry(panel->ActionAbility);
    ASSERT_TRUE(at.isValid()) << "in the View menu";
    EXPECT_TRUE(panel->ActionAbility->isVisible());
    QTest::mouseClick(view, Qt::LeftButton, {}, at.center());
    EXPECT_EQ(panel->Ability(), !expected);
    EXPECT_TRUE(w.close());
  }
}

// While the window is open the catalogue's services that run inside saves
// and deletions reach the user through it: the question about rows another
// program deleted is a warning box, a long routine shows the wait cursor.
TEST_F(MainWindow, ServicesAskAndShowTheWaitCursorThroughTheWindow) {
  {
    TfrmMain w(sampleCatalogue.session());
    testfixture::dropStartWarnings();
    auto* steel = static_cast<TMaterial*>(first("Material.allInstances->select(name = varName)", "Сталь 45"));
    ASSERT_NE(steel, nullptr);
    const qint64 id = steel->id();
    QSqlQuery(catalogue::CatalogueDatabase())
        .exec(QStringLiteral("DELETE FROM MATERIAL WHERE BOLD_ID = %1").arg(id));
    steel->Set_Name(QStringLiteral("Сталь 46"));
    ui.answer(uikit::AnswerNo);
    EXPECT_THROW(catalogue::UpdateDatabase(), bo::SaveConflict);
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].flags, uikit::BoxIconWarning | uikit::BoxYesNo);
    EXPECT_TRUE(ui.boxes()[0].text.contains(
        QStringLiteral("Материал «Сталь 46»: объект удалён другим пользователем")))
        << ui.boxes()[0].text.toStdString();
    ui.answer(uikit::AnswerYes);
    catalogue::UpdateDatabase();
    EXPECT_EQ(catalogue::CatalogueSystem()->find(id), nullptr);
    {
      catalogue::BusyScope busy;
      ASSERT_NE(QApplication::overrideCursor(), nullptr);
      EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  // Without the window nobody is asked.
  EXPECT_FALSE(catalogue::catalogueServices().askWarning);
  EXPECT_FALSE(catalogue::catalogueServices().busy);
}

// The secondary windows this library keeps are made once, in their order,
// over the window's catalogue; the favourites beside it among them.
TEST_F(MainWindow, SecondaryWindowsAreMadeOnceInTheirOrder) {
  TfrmMain w(sampleCatalogue.session());
  testfixture::dropStartWarnings();
  const QStringList created = CreateSecondaryForms();
  QStringList ours;
  for (const QString& form : created)
    if (QStringList{"TfrmSetup", "TfrmSearchContext", "TfrmSearch", "TfrmMaterialSelect", "TfrmSelected",
                    "TfrmDocumSelect"}
            .contains(form))
      ours << form;
  EXPECT_EQ(ours, (QStringList{"TfrmSetup", "TfrmSearchContext", "TfrmSearch", "TfrmMaterialSelect",
                               "TfrmSelected", "TfrmDocumSelect"}));
  ASSERT_EQ(w.findChildren<FavouritesWindow*>().size(), 1);
  EXPECT_TRUE(w.findChild<FavouritesWindow*>()->isHidden());
  EXPECT_EQ(CreateSecondaryForms(), created);
  EXPECT_EQ(w.findChildren<FavouritesWindow*>().size(), 1) << "made once";
}

// During a client's pick the favourites beside the window offer "Выбрать";
// a click on it hands the favourite over and ends the pick with it.
TEST_F(MainWindow, FavouritesHandTheirNodeOverToAPick) {
  TfrmMain w(sampleCatalogue.session());
  testfixture::dropStartWarnings();
  w.SetAutomationObjectCount([] { return 1; });
  w.show();
  bo::BusinessObject* steel =
      first(QStringLiteral("Material.allInstances->select(name=varName)"), QStringLiteral("Сталь 45"));
  ASSERT_NE(steel, nullptr);
  bool clicked = false;
  QTimer::singleShot(0, &w, [&] {
    w.Command(ActionSelected)->trigger();  // F6: the favourites beside
    auto* favourites = w.findChild<FavouritesWindow*>();
    if (favourites && favourites->isVisible()) {
      uikit::windowOpener().call(kAddToFavourites, w.Session(), catalogue::GetObjectReference(steel));
      QAction* select = favourites->findChild<QAction*>(QStringLiteral("ActionSelectExt2"));
      QWidget* button = favourites->findChild<QToolBar*>()->widgetForAction(select);
      if (button && button->isVisible() && button->isEnabled()) {
        QTest::mouseClick(button, Qt::LeftButton);
        clicked = true;
      }
    }
    if (!clicked) w.close();  // the pick ends without a choice
  });
  const QString result = w.SelectExternal(true, 0, QString(), {});
  ASSERT_TRUE(clicked) << "the favourites offer \"Выбрать\" during the pick";
  ASSERT_FALSE(result.isEmpty());
  EXPECT_EQ(catalogue::TSavedObject::CreateFromText(*w.Session().system, result).GetObject(), steel);
  EXPECT_FALSE(w.findChild<FavouritesWindow*>()->isVisible());
  EXPECT_FALSE(w.Command(ActionSelected)->isChecked());
}

// A double click on the status bar's "Буфер обмена" or on the count beside
// it opens the clipboard window, as Shift+F3 does; elsewhere it opens nothing.
TEST_F(MainWindow, ADoubleClickOnTheClipboardPanelsOpensTheClipboardWindow) {
  TfrmMain w(sampleCatalogue.session());
  testfixture::dropStartWarnings();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.Command(ActionEditor)->trigger();
  ASSERT_TRUE(uikit::EditingMode());
  bo::BusinessObject* steel =
      first(QStringLiteral("Material.allInstances->select(name=varName)"), QStringLiteral("Сталь 45"));
  ASSERT_NE(steel, nullptr);
  catalogue::GetClipBoard().Add(steel);
  settle();
  auto* status = w.findChild<uikit::TPanelStatusBar*>(QStringLiteral("StatusBar"));
  ASSERT_NE(status, nullptr);
  ASSERT_EQ(status->panelText(2), QStringLiteral("Буфер обмена"));
  for (int panel : {2, 3, 4}) {
    SCOPED_TRACE(panel);
    QString opened;
    if (panel != 4)
      testkit::whenModal([&](QWidget* window) {
        opened = window->objectName();
        window->close();
      });
    QWidget* box = status->panel(panel)->parentWidget();
    QTest::mouseDClick(box, Qt::LeftButton, {}, box->rect().center());
    settle();
    EXPECT_EQ(opened, panel == 4 ? QString() : QStringLiteral("frmClipBoardInfo"));
  }
  EXPECT_EQ(testkit::dropWaitingForModal(), 0);
  catalogue::GetClipBoard().Clear(false);
  w.Command(ActionEditor)->trigger();
}

// The favourites beside the window stay on top of it, and Alt+X closes them
// as Esc does, unchecking the window's "Избранное".
TEST_F(MainWindow, FavouritesBesideStayOnTopAndCloseOnAltX) {
  TfrmMain w(sampleCatalogue.session());
  testfixture::dropStartWarnings();
  w.show();
  for (const QKeySequence& key : {QKeySequence(Qt::ALT | Qt::Key_X), QKeySequence(Qt::Key_Escape)}) {
    SCOPED_TRACE(key.toString().toStdString());
    w.Command(ActionSelected)->trigger();  // F6
    auto* favourites = w.findChild<FavouritesWindow*>();
    ASSERT_NE(favourites, nullptr);
    ASSERT_TRUE(favourites->isVisible());
    EXPECT_TRUE(favourites->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QApplication::setActiveWindow(favourites);
    favourites->tree()->setFocus(Qt::OtherFocusReason);
    QTest::keySequence(favourites->tree(), key);
    settle();
    EXPECT_FALSE(favourites->isVisible());
    EXPECT_FALSE(w.Command(ActionSelected)->isChecked());
  }
  EXPECT_TRUE(w.isVisible()) << "Alt+X closes the favourites, not the catalogue";
}

// "Поиск..." opens the search dialog over the disabled window; favourites
// shown beside the window come back in front of it and stay usable.
TEST_F(MainWindow, SearchBringsTheFavouritesBesideToTheFront) {
  TfrmMain w(sampleCatalogue.session());
  testfixture::dropStartWarnings();
  w.show();
  w.Command(ActionSelected)->trigger();  // F6
  auto* favourites = w.findChild<FavouritesWindow*>();
  ASSERT_NE(favourites, nullptr);
  ASSERT_TRUE(favourites->isVisible());
  QStringList shown;
  struct Shows : QObject {
    QStringList& log;
    explicit Shows(QStringList& l) : log(l) {}
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
        log << o->objectName();
      return false;
    }
  } shows(shown);
  qApp->installEventFilter(&shows);
  w.Command(ActionSearch)->trigger();
  qApp->removeEventFilter(&shows);
  QWidget* search = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == QStringLiteral("frmSearch") && top->isVisible()) search = top;
  ASSERT_NE(search, nullptr);
  EXPECT_FALSE(w.isEnabled());
  EXPECT_TRUE(favourites->isVisible());
  EXPECT_TRUE(favourites->isEnabled()) << "found objects can be dropped on it";
  ASSERT_TRUE(shown.contains(QStringLiteral("frmSearch")));
  EXPECT_EQ(shown.lastIndexOf(QStringLiteral("frmSelected")) > shown.lastIndexOf(QStringLiteral("frmSearch")),
            true)
      << shown.join(' ').toStdString();
  search->close();
  EXPECT_TRUE(w.isEnabled());
}

// Copied in the instance grid with Ctrl+C, pasted with Ctrl+V onto a
// typo-size selected in the typo-size grid: the catalogue window's own
// "Вставить" of the trees, shown in editing mode, does not take the key.
TEST_F(TypoSizesInWindow, TypoSizesPanelPastesACopiedInstanceByItsKeys) {
  TfrmMain& w = *this->w;
  // A typo-size of the sortament the link has no instance of.
  bo::BusinessObject* free =
      bo::ocl::evaluate(s, link, u"sortament.typoSizeValue->select(sortamentEx->isEmpty)->first").object;
  ASSERT_NE(free, nullptr);
  w.Command(ActionEditor)->trigger();
  ASSERT_TRUE(locateLink(w, link));
  auto* panel = w.findChild<TfrmTypoSizes*>();
  ASSERT_EQ(panel->SortamentMaterial(), link);
  auto clickRow = [](QTableView* grid, const std::vector<bo::BusinessObject*>& rows, bo::BusinessObject* o,
                     int column) {
    const auto it = std::find(rows.begin(), rows.end(), o);
    ASSERT_NE(it, rows.end());
    const QModelIndex cell = grid->model()->index(int(it - rows.begin()), column);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    ASSERT_TRUE(grid->hasFocus());
  };
  clickRow(panel->dbgTypoSizes, panel->TypoSizes(), bo::ocl::evaluate(s, instance, u"typoSizeValue").object,
           0);
  clickRow(panel->dbgSortamentEx, panel->Instances(), instance, 1);
  QTest::keyClick(panel->dbgSortamentEx, Qt::Key_C, Qt::ControlModifier);
  ASSERT_EQ(catalogue::GetClipBoard().Count(), 1);

  const int before = link->Get_sortamentEx().Count();
  clickRow(panel->dbgTypoSizes, panel->TypoSizes(), free, 0);
  ASSERT_TRUE(panel->ActionPasteSE->isEnabled());
  QTest::keyClick(panel->dbgTypoSizes, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(link->Get_sortamentEx().Count(), before + 1);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Скопировано объектов : 1"));

  // Back in read mode the clipboard still holds the instance; the key
  // changes nothing.
  w.Command(ActionEditor)->trigger();
  ASSERT_FALSE(uikit::EditingMode());
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  clickRow(panel->dbgTypoSizes, panel->TypoSizes(),
           bo::ocl::evaluate(s, link, u"sortament.typoSizeValue->select(sortamentEx->isEmpty)->first").object,
           0);
  EXPECT_FALSE(panel->ActionPasteSE->isEnabled());
  QTest::keyClick(panel->dbgTypoSizes, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(link->Get_sortamentEx().Count(), before + 1);
  EXPECT_EQ(ui.boxes().size(), 1u);
}

// "Настройка..." accepted: each display area's font goes onto its tree, the
// docked panels' grids and the favourites beside; at start too.
TEST_F(MainWindow, SettingsFontsGoOntoTheTreesAndTheDockedPanels) {
  int base = 8;
  const QStringList areas = TTextFontList::AreaNames();
  uikit::ScopedWindowEntry font(kDisplayFont, [&](const QString& area, QColor* color) {
    QFont f;
    f.setPointSize(base + int(areas.indexOf(area)));
    if (color) *color = Qt::darkBlue;
    return f;
  });
  uikit::ScopedWindowEntry setup(
      kShowSetup, [](const catalogue::Session&, std::function<void(bool)> accepted) { accepted(false); });
  TfrmMain w(sampleCatalogue.session());
  testfixture::dropStartWarnings();
  w.show();
  w.Command(ActionSelected)->trigger();  // the favourites beside
  auto* typoSizes = w.findChild<TfrmTypoSizes*>();
  auto* objects = w.findChild<TfrmObjects*>();
  auto* properties = w.findChild<QTableView*>(QStringLiteral("bgProperties"));
  auto* favourites = w.findChild<FavouritesWindow*>();
  ASSERT_TRUE(typoSizes && objects && properties && favourites);
  const std::vector<std::pair<const char*, QWidget*>> shown = {
      {"Объекты вкладки Материалы", w.Tree(KindMaterial)},
      {"Объекты вкладки Обработки", w.Tree(KindProcessing)},
      {"Объекты вкладки Формы", w.Tree(KindShape)},
      {"Документы на материалы", w.Tree(KindDocMat)},
      {"Документы на сортаменты", w.Tree(KindDocSort)},
      {"Документы на технические условия", w.Tree(KindDocTU)},
      {"Документы на обработки", w.Tree(KindDocProc)},
      {"Экземпляры сортаментов", typoSizes->dbgSortamentEx},
      {"Типоразмеры", typoSizes->dbgTypoSizes},
      {"Определяемые размеры", typoSizes->dbgSizes},
      {"Панель параметров объекта", objects->dbgObjects},
      {"Панель свойств", properties},
      {"Избранное", favourites->tree()},
  };
  for (int start : {8, 20}) {
    base = start;
    if (start != 8) w.Command(ActionSetup)->trigger();
    for (const auto& [area, widget] : shown)
      EXPECT_EQ(widget->font().pointSize(), start + int(areas.indexOf(QString::fromUtf8(area))))
          << area << " after " << (start == 8 ? "start" : "the settings");
  }
  EXPECT_EQ(w.Tree(KindMaterial)->palette().color(QPalette::Text), QColor(Qt::darkBlue));
}

}  // namespace

// The about box, the wait window and the external classifier's filter
// window: their texts and rules, and the real widgets on the offscreen
// platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "main_window/dialogs/AboutBoxDialog.h"
#include "main_window/dialogs/ClassifierFilterDialog.h"
#include "main_window/dialogs/WaitWindow.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/MainWindowEntries.h"

namespace {

using namespace mainwindow;

TEST(AboutBox, VersionTextsAreCutAtTheirDots) {
  struct Case {
    QString text, version, build;
  };
  // "1.2.0.1733" is cut before its second dot to "1.2" and after its third to "1733". A text with
  // too few dots for a cut comes back whole, so "1.2" serves as both version and build.
  for (const Case& c : {Case{"1.2.0.1733", "1.2", "1733"}, Case{"1.2", "1.2", "1.2"}, Case{"7", "7", "7"},
                        Case{"?", "?", "?"}}) {
    EXPECT_EQ(VersionBeforeSecondDot(c.text), c.version) << c.text.toStdString();
    EXPECT_EQ(BuildAfterThirdDot(c.text), c.build) << c.text.toStdString();
  }
  // 300 digits follow the third dot and 255 of them are kept.
  EXPECT_EQ(BuildAfterThirdDot("1.2.3." + QString(300, '9')).size(), 255);
  // The version is taken from ProductVersion and the build from FileVersion: the two inputs differ
  // in their last part, so a mix-up would give build "0" instead of "12". The date's value is left
  // out on purpose.
  const AboutTexts t = MakeAboutTexts({{"ProductVersion", "3.4.0.0"}, {"FileVersion", "3.4.0.12"}});
  EXPECT_EQ(t.version, "3.4");
  EXPECT_EQ(t.build, "12");
  EXPECT_EQ(t.date, "?") << "a missing value";
  EXPECT_EQ(t.productName, QString::fromUtf8("Вермодан 1.2"));
}

TEST(AboutBox, ShowsTheProgramsVersionsWhileRegisteredAsADialog) {
  const VersionInfo info = ProgramVersionInfo();
  ASSERT_FALSE(info.value("ProductVersion").isEmpty());
  QString version, build, date, title;
  bool registered = false;
  // The call below blocks in the dialog's own event loop, so the checks are queued first and run
  // inside that loop. The texts are copied into locals because they are compared after the dialog
  // has closed.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<TfrmAbout*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    version = box->Version()->text();
    build = box->Build()->text();
    date = box->Date()->text();
    registered = uikit::HasOpenDialogs();
    // Ends the modal loop; without this click the call that opened the box would not return.
    box->findChild<QPushButton*>("btnOK")->click();
  });
  uikit::windowOpener().call(kShowAbout);
  EXPECT_EQ(title, QString::fromUtf8(" О программе"));
  EXPECT_EQ(version, VersionBeforeSecondDot(info.value("ProductVersion")));
  EXPECT_EQ(build, BuildAfterThirdDot(info.value("FileVersion")));
  EXPECT_EQ(date, info.value("DataBuild"));
  EXPECT_TRUE(registered);
  // The registration as an open dialog lasts only as long as the box.
  EXPECT_FALSE(uikit::HasOpenDialogs());
  // Without version information nothing is shown.
  ShowAbout({});
}

TEST(WaitWindow, ShowsStepsAndHides) {
  // The second argument is the progress maximum, which the step of 11 below exceeds.
  ShowWait(QString::fromUtf8("Применение фильтров"), 10);
  ASSERT_NE(WaitWindow(), nullptr);
  EXPECT_EQ(WaitWindow()->windowTitle(), QString::fromUtf8("Применение фильтров"));
  EXPECT_TRUE(WaitWindow()->isVisible());
  EXPECT_EQ(WaitWindow()->size(), QSize(352, 33));
  StepWait(4);
  EXPECT_EQ(WaitProgress()->value(), 4);
  StepWait(11);  // above the maximum: unchanged
  EXPECT_EQ(WaitProgress()->value(), 4);
  HideWait();
  // Hiding drops the window altogether, so the accessor returns null instead of an invisible
  // window.
  EXPECT_EQ(WaitWindow(), nullptr);
  HideWait();   // none: nothing
  StepWait(1);  // makes one, not shown
  ASSERT_NE(WaitWindow(), nullptr);
  EXPECT_FALSE(WaitWindow()->isVisible());
  // The wait window is shared by the whole process, so the one made by StepWait is removed before
  // other tests run.
  HideWait();
}

TEST(ClassifierFilters, ApplyWritesTheChecksAndTellsWhetherAnyChanged) {
  std::vector<catalogue::TFilterEntry> filters{{"Стали", true}, {"Чугуны", false}};
  ClassifierFilterLogic logic(&filters);
  EXPECT_TRUE(logic.ApplyEnabled());
  EXPECT_EQ(logic.Captions(), (QStringList{"Стали", "Чугуны"}));
  // Checks are matched to filters by position. These equal the stored flags, so Apply reports
  // false; the next call flips both and reports true.
  EXPECT_FALSE(logic.Apply({true, false})) << "nothing changed";
  EXPECT_TRUE(logic.Apply({false, true}));
  // The logic holds a pointer to the caller's vector and writes the flags straight into it.
  EXPECT_FALSE(filters[0].On);
  EXPECT_TRUE(filters[1].On);
  ClassifierFilterLogic none(nullptr);
  // A null list and an empty one are both accepted and simply leave nothing to apply.
  EXPECT_FALSE(none.ApplyEnabled());
  EXPECT_TRUE(none.Captions().isEmpty());
  std::vector<catalogue::TFilterEntry> empty;
  EXPECT_FALSE(ClassifierFilterLogic(&empty).ApplyEnabled());
}

TEST(ClassifierFilters, WindowListsTheFiltersAndApplies) {
  std::vector<catalogue::TFilterEntry> filters{{"Стали", true}, {"Чугуны", false}};
  ClassifierFilterLogic logic(&filters);
  TfrmLegacyFilters window(logic);
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Внешний классификатор. Фильтры"));
  ASSERT_EQ(window.Filters()->count(), 2);
  EXPECT_EQ(window.Filters()->item(0)->checkState(), Qt::Checked);
  window.Filters()->item(1)->setCheckState(Qt::Checked);
  // The window is neither shown nor run modally here; the click alone carries the check marks into
  // the filters and sets Changed.
  window.ApplyButton()->click();
  EXPECT_TRUE(window.Changed());
  EXPECT_TRUE(filters[1].On);
  // Without the legacy library only cancel and help act.
  QTimer::singleShot(0, [] {
    auto* w = qobject_cast<TfrmLegacyFilters*>(QApplication::activeModalWidget());
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->ApplyButton()->isEnabled());
    EXPECT_EQ(w->Filters()->count(), 0);
    w->findChild<QPushButton*>("btnCancel")->click();
  });
  EXPECT_FALSE(uikit::windowOpener().call(kShowLegacyFilters, catalogue::ProgramContext()));
}

}  // namespace

// The file dialogs start in the user's documents or the folder last used,
// and show their columns in Russian whatever the system's language.
#include <gtest/gtest.h>

#include <memory>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "platform/testkit/WhenModal.h"
#include "platform/ui/FileDialogs.h"

namespace {

// A home of the test's own, with or without "Documents".
class FileDialogs : public ::testing::Test {
 protected:
  // The environment is switched before the remembered folder is dropped, so each test begins with
  // an empty home and no folder left from the test before.
  void SetUp() override {
    oldHome_ = qgetenv("HOME");
    oldConfig_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home_.path() + "/.config").toUtf8());
    uikit::ForgetFileDialogFolder();
  }
  // The old environment comes back even after a failed check, since gtest runs TearDown then too.
  // A nonzero count from dropWaitingForModal() fails the test.
  void TearDown() override {
    qputenv("HOME", oldHome_);
    qputenv("XDG_CONFIG_HOME", oldConfig_);
    uikit::ForgetFileDialogFolder();
    EXPECT_EQ(testkit::dropWaitingForModal(), 0);
  }
  QString path(const QString& name) const { return home_.path() + "/" + name; }
  // Creates the folders on the way and fills the file with exactly `bytes` characters, as the size
  // column is checked later. The ASSERT leaves only this helper; the calling test goes on.
  void makeFile(const QString& name, int bytes) {
    QDir().mkpath(QFileInfo(path(name)).absolutePath());
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
  }

  QTemporaryDir home_;
  QByteArray oldHome_, oldConfig_;
};

TEST_F(FileDialogs, TheyStartInTheDocumentsOrTheFolderLastUsed) {
  // Must run before Documents is created on the next line: it is the one check of the fallback to
  // the home.
  EXPECT_EQ(uikit::FileDialogStart(), home_.path()) << "no documents folder: the home";
  QDir().mkpath(path("Documents"));
  QDir().mkpath(path("Чертежи"));
  makeFile("Чертежи/вал.pdf", 10);
  struct Case {
    const char* what;
    QString remembered, suggested, want;
  };
  // Each row gives the folder remembered, the name suggested and the start path wanted. A
  // suggestion with its own folder is expected back unchanged, a bare name is joined to the start
  // folder, and "Удалённая" is never created, so the remembered folder must be passed over for
  // Documents.
  const Case cases[] = {
      {"nothing used yet", {}, {}, path("Documents")},
      {"a name alone", {}, "поиск.src", path("Documents/поиск.src")},
      {"a file given with its folder", {}, path("Чертежи/вал.pdf"), path("Чертежи/вал.pdf")},
      {"the folder last used", path("Чертежи"), "поиск.src", path("Чертежи/поиск.src")},
      {"the folder last used has gone", path("Удалённая"), {}, path("Documents")},
  };
  for (const Case& c : cases) {
    // Forgetting first keeps one row's folder from deciding the next row's result.
    uikit::ForgetFileDialogFolder();
    // The choice is a file path, of which the folder is what counts; x.txt itself does not exist.
    if (!c.remembered.isEmpty()) uikit::RememberFileDialogChoice(c.remembered + "/x.txt");
    EXPECT_EQ(uikit::FileDialogStart(c.suggested), c.want) << c.what;
  }
}

// The list reads in Russian; the file chosen sets where the next one starts.
TEST_F(FileDialogs, TheListIsInRussianAndTheChoiceIsRemembered) {
  QDir().mkpath(path("Documents/Папка"));
  makeFile("Documents/ГОСТ 380-2005.pdf", 2048);
  QStringList headers, kinds, sizes, dates;
  QString startedIn;
  // Set up before OpenFileName() is called below, because that call does not return until the
  // dialog is closed. An ASSERT in here leaves only the lambda, so the checks after the call still
  // run.
  testkit::whenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    // A failed check below must not leave the dialog waiting.
    const std::unique_ptr<QFileDialog, void (*)(QFileDialog*)> closeAtEnd(dialog, [](QFileDialog* d) {
      // After a successful click on Open the dialog is already hidden, and the accepted choice
      // must not be turned into a rejection.
      if (d->isVisible()) d->reject();
    });
    startedIn = dialog->directory().absolutePath();
    auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->model();
    // The model fills its rows, then their sizes and kinds, in the background.
    const auto read = [&] {
      // The wait calls this again and again, so the lists start empty each time; otherwise rows
      // would pile up and the count of two would never hold.
      kinds.clear(), sizes.clear(), dates.clear();
      for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
        kinds << model->index(r, 2, view->rootIndex()).data().toString();
        sizes << model->index(r, 1, view->rootIndex()).data().toString();
        dates << model->index(r, 3, view->rootIndex()).data().toString();
      }
      // Two rows are expected, the folder and the PDF. Waiting for "кБ" as well makes sure the
      // size has arrived, not just the names.
      return kinds.size() == 2 && kinds.contains(QStringLiteral("Файл PDF")) &&
             sizes.join(' ').contains(QStringLiteral("кБ"));
    };
    // Gives up after 20 seconds; the message shows what the last reading held.
    ASSERT_TRUE(QTest::qWaitFor(read, 20000))
        << "the list did not fill: " << kinds.join('|').toStdString() << " " << sizes.join('|').toStdString();
    ASSERT_EQ(kinds.size(), 2);
    // Read while the dialog is alive, as its model goes with it.
    for (int c = 0; c < 4; ++c) headers << model->headerData(c, Qt::Horizontal).toString();
    // Typed as a user does: selectFile() leaves a focused name field alone.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("ГОСТ 380-2005.pdf"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    EXPECT_TRUE(open->isEnabled());
    // Accepts the dialog, which lets the blocked OpenFileName() return the path.
    QTest::mouseClick(open, Qt::LeftButton);
  });
  const QString chosen = uikit::OpenFileName(nullptr, {}, QStringLiteral("Все файлы (*)"));
  EXPECT_EQ(startedIn, path("Documents"));
  EXPECT_EQ(chosen, path("Documents/ГОСТ 380-2005.pdf"));
  EXPECT_EQ(headers, QStringList({"Имя", "Размер", "Тип", "Изменён"}));
  // Sorted because the order of folder and file in the view is not what is tested.
  kinds.sort();
  EXPECT_EQ(kinds, QStringList({"Папка", "Файл PDF"}));
  // The file has 2048 bytes, and 2048 / 1024 is 2.0, written with a decimal comma.
  EXPECT_TRUE(sizes.join(' ').contains(QStringLiteral("2,0 кБ"))) << sizes.join('|').toStdString();
  // Day, month, four-digit year, then hours and minutes; the anchors rule out anything around
  // them.
  static const QRegularExpression date(QStringLiteral(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d$)"));
  for (const QString& d : dates) EXPECT_TRUE(date.match(d).hasMatch()) << d.toStdString();
  // The choice was a file, so the folder remembered is the one that holds it.
  EXPECT_EQ(uikit::LastFileDialogFolder(), path("Documents"));
}

}  // namespace

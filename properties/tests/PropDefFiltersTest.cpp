// Named property filters over the shipped sample: the set and its settings
// across a restart, the filter files and the name rules.
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "catalogue/DataStream.h"
#include "catalogue/UndoManager.h"
#include "core/BORegistry.h"
#include "properties/filters/FilterEditor.h"
#include "properties/filters/PropDefFilterLogic.h"
#include "properties/filters/PropDefFilterWindow.h"
#include "properties/filters/PropDefFilters.h"
#include "properties/tests/PropertiesCatalogue.h"

namespace {

using namespace properties;
using namespace properties::testing;

// Tests the named filters at three levels: the set TPropDefFilters, the PropDefFilterLogic that
// chooses, names, imports and exports filters in it, and the windows on top. The fixture collects
// group IDs and builds the set over the configuration registry; destroying the set writes it
// there, and restart() uses this to load it again. A filter file is a marker line, the name in
// code page 1251 and one group ID a line. Questions are answered in advance through ui, and the
// logic tests replace the name dialog by the callback from typed(). The ID here is one that no
// group bears.
const QString kMissingGroup = "V00000000000000000000000000000001";

// Gives its bytes, then fails the next read, as a device that breaks.
class BreakingDevice : public QIODevice {
 public:
  explicit BreakingDevice(QByteArray bytes) : bytes_(std::move(bytes)) { open(ReadOnly); }
  // A sequential device has no size known beforehand, so the failure shows only on reading.
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 max) override {
    // QIODevice takes -1 from here as a failed read, whereas 0 would only mean no bytes for now.
    if (bytes_.isEmpty()) return -1;
    const qint64 n = qMin<qint64>(max, bytes_.size());
    memcpy(data, bytes_.constData(), size_t(n));
    bytes_.remove(0, n);
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray bytes_;
};

// Types the text as key presses (any script).
void type(QWidget* w, const QString& text) {
  for (QChar c : text) {
    // The event carries the text and no key code. A line edit inserts the text, so Cyrillic and
    // other letters can be typed whatever the keyboard layout.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
  }
}

class Filters : public PropertiesCatalogue {
 protected:
  void SetUp() override {
    catalogue::BeginTransaction();
    auto* added = sys().create<TPropDefGroup>();  // one not yet saved
    added->Set_Name(QStringLiteral("Новая группа"));
    // The IDs come in name order, whereas a filter keeps its groups sorted by ID, so ids[0],
    // ids[1] need not be the order it returns.
    for (auto* o : sample.all("PropDefGroup.allInstances->orderby(name)"))
      ids << dynamic_cast<TPropDefGroup*>(o)->Get_ObjectID();
    ids << added->Get_ObjectID();
    ASSERT_FALSE(ids.last().isEmpty());
    // The tests index ids[0] to ids[2].
    ASSERT_GE(ids.size(), 3);
    filters = std::make_unique<TPropDefFilters>(core::GetConfigRegistry(), GroupsOf(sys()));
  }
  // The end of a run and a new start: the set written back, the settings
  // file saved and read again.
  void restart() {
    // The set has to go first: its end writes the filters to the registry, which the next line
    // saves and frees. The other way round they would miss the file.
    filters.reset();
    ASSERT_TRUE(core::FreeConfigRegistry().isEmpty());
    filters = std::make_unique<TPropDefFilters>(core::GetConfigRegistry(), GroupsOf(sys()));
  }
  QString file(const QString& name) const { return sample.home().dataFolder() + "/" + name; }
  static QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Returns void because ASSERT_TRUE leaves the function with a plain return.
  static void write(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  QByteArray fileOf(const QString& name, const QStringList& groupIDs, const char* marker = nullptr) const {
    QByteArray b = marker ? QByteArray(marker) : kFilterFileMarker.toLatin1();
    b += "\r\n" + catalogue::ToCodePage1251(name) + "\r\n";
    for (const QString& id : groupIDs) b += id.toLatin1() + "\r\n";
    return b;
  }
  QStringList boxTexts() const {
    QStringList texts;
    for (const auto& b : ui.boxes()) texts << b.text;
    return texts;
  }
  // The name dialog as the user answers it: a name, or a cancel.
  PropDefFilterLogic::EditName typed(const QString& name, bool ok = true) {
    // The callback keeps a pointer to the fixture to record the mode, so it must not outlive the
    // test. On a cancel the name passed in stays untouched.
    return [this, name, ok](int mode, QString& inOut) {
      dialogModes << mode;
      if (ok) inOut = name;
      return ok;
    };
  }

  QStringList ids;
  std::unique_ptr<TPropDefFilters> filters;
  QList<int> dialogModes;
};

TEST_F(Filters, AFilterIsASortedSetOfExistingGroupsWhateverTheCase) {
  TPropDefFilter* f = filters->Add("Механика");
  EXPECT_TRUE(f->AddGroup(ids[2]));
  f->AddList({ids[0].toLower()});
  // Already there through the lower-case spelling; adding it again still returns true, and the
  // size stays 2.
  EXPECT_TRUE(f->AddGroup(ids[0]));
  EXPECT_FALSE(f->AddGroup(kMissingGroup));
  EXPECT_EQ(f->Groups().size(), 2) << "duplicates ignored, a missing group not added";
  QStringList sorted = f->Groups();
  sorted.sort(Qt::CaseInsensitive);
  EXPECT_EQ(f->Groups(), sorted);
  EXPECT_TRUE(f->Contains(ids[0].toUpper()));
  EXPECT_FALSE(f->Contains(ids[1]));
  EXPECT_TRUE(f->ContainsAny({ids[1], ids[2]}));
  EXPECT_FALSE(f->ContainsAll({ids[1], ids[2]}));
  EXPECT_TRUE(f->ContainsAll({ids[0], ids[2]}));
  // An empty list does not count as contained, unlike the usual reading of "all" over nothing.
  EXPECT_FALSE(f->ContainsAll({}));
  // Toggling turns {0, 2} into {0, 1}: the absent group is added, the present one removed.
  f->Toggle(ids[1]);
  f->Toggle(ids[2]);
  EXPECT_TRUE(f->Contains(ids[1]));
  EXPECT_FALSE(f->Contains(ids[2]));
  f->AddList({kMissingGroup});
  EXPECT_TRUE(f->Contains(kMissingGroup)) << "a list is added without the test";
  f->RemoveList({kMissingGroup, ids[0]});
  EXPECT_EQ(f->Groups(), QStringList{ids[1]});
  EXPECT_EQ(filters->Find("МЕХАНИКА"), f);
  // Renaming keeps the object, so pointers to the filter stay valid, and only the lookup changes.
  f->Rename("Прочность");
  EXPECT_EQ(filters->Find("прочность"), f);
  EXPECT_EQ(filters->Find("Механика"), nullptr);
}

TEST_F(Filters, MarksAreNoneSomeOrAllOfTheNodesGroups) {
  PropDefFilterLogic logic(*filters, {});
  // kNoMark tells that no filter is chosen; kMarkNone tells that the chosen one has none of the
  // groups.
  EXPECT_EQ(logic.Mark({ids[0]}), kNoMark) << "no chosen filter";
  filters->Add("Ф")->AddList({ids[0], ids[1]});
  logic.Choose("ф");
  EXPECT_EQ(logic.Mark({ids[2], ids[0]}), kMarkSome);
  EXPECT_EQ(logic.Mark({ids[0], ids[1]}), kMarkAll);
  EXPECT_EQ(logic.Mark({ids[2]}), kMarkNone);
  logic.Chosen()->Toggle(ids[2]);
  EXPECT_EQ(logic.Mark({ids[2], ids[0]}), kMarkAll) << "the toggle touched only the group itself";
}

// A name holding "\" is one key; an empty filter keeps its key; groups that
// vanished meanwhile are dropped without a word.
TEST_F(Filters, TheSetSurvivesARestart) {
  filters->Add("A\\B")->AddList({ids[1], ids[0]});
  filters->Add("Пустой");
  // AddList() takes the missing ID unchecked, so it does reach the saved settings and is dropped
  // on loading.
  filters->Add("Пропавший")->AddList({kMissingGroup, ids[2]});
  restart();
  ASSERT_EQ(filters->Names(), (QStringList{"A\\B", "Пустой", "Пропавший"}));
  QStringList both = {ids[0], ids[1]};
  both.sort(Qt::CaseInsensitive);
  EXPECT_EQ(filters->Find("a\\b")->Groups(), both);
  EXPECT_TRUE(filters->Find("Пустой")->Groups().isEmpty());
  EXPECT_EQ(filters->Find("Пропавший")->Groups(), QStringList{ids[2]});
  EXPECT_TRUE(ui.boxes().isEmpty());
  auto& registry = core::GetConfigRegistry();
  ASSERT_TRUE(registry.OpenKey("\\filters", false));
  EXPECT_EQ(registry.GetKeyNames(), (QStringList{"A\\B", "Пустой", "Пропавший"}));
  EXPECT_FALSE(registry.FindKey("\\filters\\A")) << "never read as a path";
}

TEST_F(Filters, ExportThenImportGivesTheSameBytes) {
  TPropDefFilter* f = filters->Add("Прочность №1");
  f->AddList({ids[2], ids[0]});
  PropDefFilterLogic logic(*filters, typed("Копия"));
  logic.Choose("Прочность №1");
  const QString path = file("Прочность №1.flt");
  ASSERT_TRUE(logic.Export(path));
  const QByteArray exported = bytes(path);
  EXPECT_TRUE(exported.startsWith(kFilterFileMarker.toLatin1() + "\r\n"));
  // The literal is split before the 1, which would otherwise be read as a further hex digit of the
  // escape.
  EXPECT_TRUE(
      exported.contains("\r\n\xCF\xF0\xEE\xF7\xED\xEE\xF1\xF2\xFC \xB9"
                        "1\r\n"))
      << "code page 1251";
  EXPECT_TRUE(exported.endsWith(f->Groups().last().toLatin1() + "\r\n"));

  ui.answer(uikit::AnswerYes);  // replace the filter of that name
  TPropDefFilter* imported = logic.Import(path);
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(filters->Count(), 1);
  EXPECT_EQ(logic.Chosen(), imported);
  EXPECT_EQ(boxTexts(), QStringList{"Заменить существующий фильтр \"Прочность №1\" ?"});
  ui.answer(uikit::AnswerYes);  // the file exists
  // Import made its filter the chosen one, so this writes the imported copy, and the equal bytes
  // show that nothing was lost.
  ASSERT_TRUE(logic.Export(path));
  EXPECT_EQ(bytes(path), exported);

  // No does not stop the import: the name dialog is called in mode 0, as for a new filter, and the
  // old filter stays.
  ui.answer(uikit::AnswerNo);  // keep it, name the copy
  TPropDefFilter* copy = logic.Import(path);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(dialogModes, QList<int>{0});
  EXPECT_EQ(copy->Name(), "Копия");
  EXPECT_EQ(copy->Groups(), imported->Groups());
  EXPECT_EQ(filters->Count(), 2);
}

// Whatever stops a file, the set stays as it was, the replaced filter too.
TEST_F(Filters, AFileThatCannotBeReadLeavesTheSetAsItWas) {
  filters->Add("Ф")->AddList({ids[0]});
  PropDefFilterLogic logic(*filters, typed("Другой"));
  struct Case {
    const char* name;
    QByteArray content;
    bool breaks;
  };
  // The last case cuts 10 bytes off this, the final line end and 8 characters of the second ID, so
  // the device fails in the middle of that ID.
  const QByteArray good = fileOf("Ф", {ids[1], ids[2]});
  const Case cases[] = {
      {"lower-case marker", fileOf("Ф", {ids[1]}, "{732731ca-55fc-4c26-8bbe-21a61bcfb6db}"), false},
      {"another first line", "filter\r\nФ\r\n", false},
      {"empty file", "", false},
      {"marker only", kFilterFileMarker.toLatin1() + "\r\n", false},
      {"a read failing after some IDs", good.left(good.size() - 10), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear();
    TPropDefFilter* got = nullptr;
    if (c.breaks) {
      BreakingDevice device(c.content);
      got = logic.Import(device, "broken.flt");
    } else {
      write(file("bad.flt"), c.content);
      got = logic.Import(file("bad.flt"));
    }
    EXPECT_EQ(got, nullptr);
    // Where the file names an existing filter, a second box would be the question about replacing
    // it; one box shows the file is read through before anything is asked.
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_TRUE(ui.boxes()[0].text.contains("имеет неправильную структуру"));
    ASSERT_EQ(filters->Names(), QStringList{"Ф"});
    EXPECT_EQ(filters->Find("Ф")->Groups(), QStringList{ids[0]});
  }
}

TEST_F(Filters, MissingGroupsAreCountedAndTheRestKept) {
  PropDefFilterLogic logic(*filters, {});
  write(file("one.flt"), fileOf("Один", {ids[1], kMissingGroup}));
  TPropDefFilter* f = logic.Import(file("one.flt"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Groups(), QStringList{ids[1]});
  EXPECT_EQ(boxTexts(),
            QStringList{"В условиях фильтра были обнаружены ссылки (1) на отсутствующие свойства"});
}

// A file may name its filter with the reserved name: the user names it anew.
TEST_F(Filters, AFileBearingTheReservedNameIsNamedAnew) {
  PropDefFilterLogic logic(*filters, typed("Из файла"));
  write(file("all.flt"), fileOf("все свойства", {ids[0]}));
  TPropDefFilter* f = logic.Import(file("all.flt"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dialogModes, QList<int>{0});
  EXPECT_EQ(filters->Names(), QStringList{"Из файла"});
  EXPECT_EQ(f->Groups(), QStringList{ids[0]});
}

TEST_F(Filters, MarkerAndNameOnlyGiveAnEmptyFilterThatKeepsItsKey) {
  PropDefFilterLogic logic(*filters, {});
  // Blanks around the name are trimmed, and the blank lines after it are skipped, not counted as
  // missing groups.
  write(file("empty.flt"), fileOf("  Пустой  ", {}) + "\r\n  \r\n");
  TPropDefFilter* f = logic.Import(file("empty.flt"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Name(), "Пустой");
  EXPECT_TRUE(f->Groups().isEmpty());
  EXPECT_TRUE(ui.boxes().isEmpty());
  restart();
  ASSERT_NE(filters->Find("Пустой"), nullptr);
  EXPECT_TRUE(filters->Find("Пустой")->Groups().isEmpty());
}

TEST_F(Filters, NamesMustBeFreeNotReservedAndWritable) {
  struct Case {
    QString name;
    QString error;
  };
  const QString reserved = "\"Все свойства\" является зарезервированным !";
  // Covers both sides of the limit of 255 characters. The last name cannot be written in code page
  // 1251, the encoding of the filter files.
  const Case cases[] = {
      {"все свойства", reserved},
      {"  ВСЕ СВОЙСТВА ", reserved},
      {"", "Наименование фильтра не задано"},
      {"   ", "Наименование фильтра не задано"},
      {QString(256, 'x'), "Наименование фильтра длиннее 255 знаков"},
      {QString(255, 'x'), ""},
      {"A\\B", ""},
      {"Фильтр №1 «сталь»", ""},
      {"鋼", "Наименование фильтра содержит недопустимые знаки"},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterNameError(c.name), c.error) << c.name.toStdString();

  filters->Add("Первый");
  filters->Add("Второй");
  PropDefFilterLogic logic(*filters, typed("второй"));
  logic.Choose("Первый");
  // Renaming refuses a taken name outright, while adding below offers to replace its holder.
  EXPECT_FALSE(logic.RenameChosen());
  EXPECT_EQ(boxTexts(), QStringList{"Фильтр \"второй\" уже существует"});
  ui.answer(uikit::AnswerYes);
  ASSERT_NE(logic.AddNew(), nullptr) << "replaces \"Второй\"";
  EXPECT_EQ(filters->Names(), (QStringList{"Первый", "второй"}));
  ui.answer(uikit::AnswerYes);
  // Deletes the filter just added, which AddNew() had made the chosen one; the choice then falls
  // to the one left.
  EXPECT_TRUE(logic.DeleteChosen());
  EXPECT_EQ(filters->Names(), QStringList{"Первый"});
  EXPECT_EQ(logic.Chosen(), filters->Find("Первый"));
}

TEST_F(Filters, TheNameDialogTakesOnlyANameAFilterMayBear) {
  struct Case {
    QString typed;
    bool ok;
    QString said;
  };
  // Blanks alone keep OK off without an error text, unlike FilterNameError(), which names the
  // fault.
  const Case cases[] = {
      {"Механика", true, ""},
      {"все свойства", false, "\"Все свойства\" является зарезервированным !"},
      {"   ", false, ""},
      {"鋼", false, "Наименование фильтра содержит недопустимые знаки"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    TfrmFilterEditor dialog(0, QString());
    show(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Добавление");
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    type(dialog.edit(), c.typed);
    EXPECT_EQ(dialog.okButton()->isEnabled(), c.ok);
    EXPECT_EQ(dialog.errorLabel()->text(), c.said);
  }
}

// Finds a node at any depth by its text: the first of several equal ones, or null when there is
// none.
QTreeWidgetItem* node(QTreeWidget* tree, const QString& name) {
  const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

// The marks follow the chosen filter; a double click changes the group
// alone; Insert adds a filter named in the name dialog.
TEST_F(Filters, TheWindowMarksTheTreeAndActsOnTheSet) {
  TPropDefGroup* root = groupNamed(QStringLiteral("Механические свойства"));
  ASSERT_NE(root, nullptr);
  auto* sub = sys().create<TPropDefGroup>();
  sub->Set_Name(QStringLiteral("Подгруппа"));
  sub->Set_partOf(root);
  // Only the sub-group is in this filter. A node counts its own group and those below it, so the
  // root will show as partly marked and the sub-group as fully marked.
  filters->Add("Б")->AddList({sub->Get_ObjectID()});
  filters->Add("А");
  TfrmPropDefFilter window(sample.session(), *filters);
  show(window);
  QTreeWidget* tree = window.tree();
  EXPECT_EQ(window.names()->currentText(), "А") << "sorted, the first chosen";
  QTreeWidgetItem* rootNode = node(tree, root->Get_Name());
  QTreeWidgetItem* subNode = node(tree, "Подгруппа");
  ASSERT_TRUE(rootNode && subNode);
  EXPECT_EQ(subNode->parent(), rootNode);
  EXPECT_EQ(TfrmPropDefFilter::MarkOf(rootNode), kMarkNone);

  window.names()->setCurrentText("Б");
  EXPECT_EQ(TfrmPropDefFilter::MarkOf(rootNode), kMarkSome);
  EXPECT_EQ(TfrmPropDefFilter::MarkOf(subNode), kMarkAll);
  tree->expandAll();
  const QRect r = tree->visualItemRect(rootNode);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
  // The double click adds the root's own group to the filter, so both of the node's groups are in
  // it and the mark goes from some to all.
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(TfrmPropDefFilter::MarkOf(rootNode), kMarkAll);
  EXPECT_TRUE(filters->Find("Б")->Contains(root->Get_ObjectID()));
  EXPECT_EQ(filters->Find("Б")->Groups().size(), 2) << "the sub-group untouched";

  whenModal([](QWidget* w) {
    auto* editor = qobject_cast<TfrmFilterEditor*>(w);
    ASSERT_NE(editor, nullptr);
    type(editor->edit(), "Новый");
    editor->okButton()->click();
  });
  QTest::keyClick(tree, Qt::Key_Insert);
  settle();
  EXPECT_EQ(window.names()->currentText(), "Новый");
  // The set keeps the order of adding, while the combo box above showed the names sorted.
  EXPECT_EQ(filters->Names(), (QStringList{"Б", "А", "Новый"}));
  EXPECT_EQ(TfrmPropDefFilter::MarkOf(rootNode), kMarkNone);
  EXPECT_EQ(window.SelectedName(), "Новый");
}

}  // namespace

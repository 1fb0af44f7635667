// The notes window and the designation view on the offscreen platform over
// the sample catalogue.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <pugixml.hpp>

#include "catalogue/BoldDataModule.h"
#include "editors/designation/DesignationView.h"
#include "editors/notes/ArticlesDialog.h"
#include "editors/tests/EditorCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/DesignationPattern.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace {

using namespace editors;
using namespace editors::testing;

// Each test works on the notes of one material. The title dialog is replaced by a scripted answer,
// and what it was asked is collected in prompts.
class Notes : public EditorCatalogue {
 protected:
  void SetUp() override {
    material = first<TMaterial>("Material.allInstances->select(name = varName)", "Сталь 45");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use material
    // without checking it.
    ASSERT_NE(material, nullptr);
  }
  // The text is stored as UTF-8 bytes, which is why the checks below convert it back. Status 0 is
  // the kind the window lists; another value makes a hidden note.
  TArticle* note(const QString& theme, const QString& text, int status = 0) {
    auto* a = sys().create<TArticle>();
    a->Set_Theme(theme);
    a->Set_Lines(text.toUtf8());
    a->Set_Status(status);
    a->Set_articleAbleObject(material);
    return a;
  }
  // The title dialog answers with `title`, or is cancelled when it is null.
  uikit::ScopedWindowEntry titles(const QString& title) {
    // The replacement lasts as long as the returned object, so callers keep it in a named local
    // inside a block around the command.
    return uikit::ScopedWindowEntry(mainwindow::kInputString,
                                    [this, title](const QString& prompt, QString& value, bool, int) {
                                      // The value offered is recorded before it is overwritten, so
                                      // a test can see what the dialog started with.
                                      prompts << prompt + "|" + value;
                                      // Null is tested, not empty: QString() cancels, while ""
                                      // would be accepted as a title.
                                      if (title.isNull()) return false;
                                      value = title;
                                      return true;
                                    });
  }
  static QStringList listed(ArticlesDialog& d) {
    QStringList out;
    for (int i = 0; i < d.list()->count(); ++i) out << d.list()->itemText(i);
    return out;
  }
  // The window fills its list from a timer, so its contents can be checked only after the timer
  // has stopped. The wait gives up after two seconds and records a failure, but the test goes on.
  static void waitForTimer(ArticlesDialog& d) {
    EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.timer().isActive(); }, 2000));
    settle();
  }

  TMaterial* material = nullptr;
  QStringList prompts;
};

TEST_F(Notes, WithoutNotesReadOnlyOnlyCopyIsShown) {
  // The second argument opens the window read-only.
  ArticlesDialog d(material, true);
  d.show();
  waitForTimer(d);
  EXPECT_EQ(d.windowTitle(), "Заметки");
  EXPECT_EQ(d.list()->count(), 0);
  EXPECT_TRUE(d.text()->toPlainText().isEmpty());
  EXPECT_TRUE(d.text()->isReadOnly());
  for (QAction* a :
       {d.saveAction(), d.newAction(), d.updateAction(), d.deleteAction(), d.cutAction(), d.pasteAction()})
    EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
  EXPECT_TRUE(d.copyAction()->isVisible());
  d.reject();
}

TEST_F(Notes, ListsNotesOfStatusZeroByTitleAndShowsTheFirst) {
  note("Сварка", "сваривается без ограничений");
  note("Закалка", "в воде");
  // Status 1 must keep this note out of the list, although it belongs to the same material.
  note("скрытые параметры", "CodeSize=2", 1);
  ArticlesDialog d(material, false);
  d.show();
  waitForTimer(d);
  // The notes were made in the opposite order, so this shows sorting by title and not by creation.
  EXPECT_EQ(listed(d), (QStringList{"Закалка", "Сварка"}));
  EXPECT_EQ(d.list()->currentText(), "Закалка");
  EXPECT_EQ(d.text()->toPlainText(), "в воде");
  // Saving becomes available only after typing; loading a note into the edit must not count as a
  // change.
  EXPECT_FALSE(d.saveAction()->isEnabled());
  EXPECT_TRUE(d.updateAction()->isEnabled());
  d.reject();
}

TEST_F(Notes, SwitchingWithTypedTextAsksAndNoDropsIt) {
  TArticle* quench = note("Закалка", "в воде");
  note("Сварка", "сваривается");
  ArticlesDialog d(material, false);
  d.show();
  waitForTimer(d);
  d.text()->setFocus();
  QTest::keyClicks(d.text(), " + oil");
  EXPECT_TRUE(d.saveAction()->isEnabled());
  // The answer is queued first because the question comes up while the switch is being handled.
  ui.answer(uikit::AnswerNo);
  d.list()->setCurrentIndex(1);
  // Qt emits activated only for a choice made by the user, so setting the index in code has to be
  // followed by the signal.
  emit d.list()->activated(1);
  settle();
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, "Сохранить изменения ?");
  EXPECT_EQ(d.text()->toPlainText(), "сваривается");
  // Answering no leaves the stored text of the first note as it was, without " + oil".
  EXPECT_EQ(QString::fromUtf8(quench->Get_Lines()), "в воде");

  // Saved with the command, and on Yes when leaving.
  d.text()->moveCursor(QTextCursor::End);
  QTest::keyClicks(d.text(), "!");
  // The command saves without asking. This stores "сваривается!", and the later "1: " at the start
  // is then saved by answering yes on leaving.
  d.saveAction()->trigger();
  EXPECT_FALSE(d.saveAction()->isEnabled());
  d.text()->moveCursor(QTextCursor::Start);
  QTest::keyClicks(d.text(), "1: ");
  ui.answer(uikit::AnswerYes);
  d.reject();
  // One question came from switching and one from leaving; the save command added none.
  EXPECT_EQ(ui.boxes().size(), 2);
  auto notes = d.logic().notes();
  ASSERT_EQ(notes.size(), 2u);
  // The notes come in title order, so index 1 is "Сварка", the note edited last.
  EXPECT_EQ(QString::fromUtf8(notes[1]->Get_Lines()), "1: сваривается!");
}

TEST_F(Notes, NewRetitleAndDelete) {
  ArticlesDialog d(material, false);
  d.show();
  waitForTimer(d);
  {
    // A null title cancels the dialog, and no note may be created then.
    auto cancelled = titles(QString());
    d.newAction()->trigger();
  }
  // Nothing follows the bar because a new note starts with an empty title.
  EXPECT_EQ(prompts, QStringList{"Новая заметка~Заголовок|"});
  EXPECT_TRUE(d.logic().notes().empty());
  {
    auto given = titles("Отпуск");
    d.newAction()->trigger();
  }
  // Shown selected once the timer ran.
  EXPECT_TRUE(d.timer().isActive());
  waitForTimer(d);
  EXPECT_EQ(listed(d), QStringList{"Отпуск"});
  EXPECT_EQ(d.list()->currentText(), "Отпуск");
  ASSERT_EQ(d.logic().notes().size(), 1u);
  TArticle* made = d.logic().notes()[0];
  EXPECT_EQ(made->Get_Status(), 0);
  EXPECT_EQ(made->Get_articleAbleObject(), material);
  {
    auto given = titles("Отпуск высокий");
    d.updateAction()->trigger();
  }
  // Retitling offers the present title for editing, seen here after the bar.
  EXPECT_EQ(prompts.last(), "Изменение заголовка~Заголовок|Отпуск");
  waitForTimer(d);
  EXPECT_EQ(d.list()->currentText(), "Отпуск высокий");
  ui.answer(uikit::AnswerYes);
  d.deleteAction()->trigger();
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, "Удалить \"Отпуск высокий\" ?");
  EXPECT_TRUE(d.logic().notes().empty());
  // After a deletion the list is already empty without waiting for the timer.
  EXPECT_EQ(d.list()->count(), 0);
  EXPECT_FALSE(d.deleteAction()->isEnabled());
  d.reject();
}

// What a designation's trace draws: its texts in order and its lines.
struct Drawn {
  // Tells a trace that could not be parsed from one that simply has no texts or lines; an empty
  // trace counts as not read.
  bool read = false;
  QStringList texts;
  int lines = 0;
};
Drawn drawnIn(const QString& trace) {
  Drawn drawn;
  pugi::xml_document doc;
  drawn.read = bool(doc.load_string(trace.toUtf8().constData()));
  // Nodes are visited in document order, so texts keep the order in which they are drawn. Mode 3
  // adds a text and mode 2 counts a line; other modes are passed over.
  for (pugi::xml_node n : doc.child("Nodes").children("Node")) {
    const QString mode = QString::fromUtf8(n.attribute("Mode").value());
    if (mode == "3") drawn.texts << QString::fromUtf8(n.attribute("Text").value());
    if (mode == "2") ++drawn.lines;
  }
  return drawn;
}

class DesignationView : public EditorCatalogue {
 protected:
  void SetUp() override {
    instance = cattest::addDesignationPattern(sys(), *catalogue::CatalogueMapper());
    ASSERT_NE(instance, nullptr);
    // The chosen size and slant outlive the view that set them. They are reset before and after
    // each test so that the order of tests has no influence.
    SetViewChoices(5, false);
  }
  void TearDown() override {
    SetViewChoices(5, false);
    EditorCatalogue::TearDown();
  }
  TSortamentEx* instance = nullptr;
};

TEST_F(DesignationView, RemembersTheSizeAndItalicChosenForTheNextView) {
  // The handler is set before the view is shown, because the call that shows it does not return
  // until the view is closed.
  whenModal([](QWidget* w) {
    auto* v = static_cast<TfrmViewSE*>(w);
    EXPECT_EQ(v->windowTitle(), "Обозначение экземпляра сортамента");
    // Index 5 of the size box, set in SetUp, stands for 14, and index 1, chosen below, for 9.
    EXPECT_EQ(v->fontSizeBox()->currentText(), "14");
    EXPECT_FALSE(v->italicBox()->isChecked());
    // Smaller than the box: the picture fills it, no scroll bars.
    EXPECT_EQ(v->image()->size(), v->scrollBox()->viewport()->size());
    EXPECT_FALSE(v->scrollBox()->horizontalScrollBar()->isVisible());
    const QSize upright = v->extent();
    v->fontSizeBox()->setCurrentIndex(1);
    v->italicBox()->setChecked(true);
    EXPECT_LT(v->extent().height(), upright.height());
    // Even a rejected view passes its choices on, as the checks after the call show.
    v->reject();
  });
  ShowSortamentExDesignation(instance);
  EXPECT_EQ(ViewFontSizeIndex(), 1);
  EXPECT_TRUE(ViewItalic());
  whenModal([](QWidget* w) {
    auto* v = static_cast<TfrmViewSE*>(w);
    EXPECT_EQ(v->fontSizeBox()->currentText(), "9");
    EXPECT_TRUE(v->italicBox()->isChecked());
    v->accept();
  });
  ShowSortamentExDesignation(instance);
}

TEST_F(DesignationView, TracesDifferBySizeAndLeaveTheChoicesAlone) {
  QSize small, large;
  // Starts at a value no drawing would give, so the check below proves that the call filled it in.
  int height = -1;
  QString smallTrace, largeTrace;
  GetDesignationTrace(sampleCatalogue.session(), instance->Get_ObjectID(), false, 8, small, height,
                      smallTrace);
  EXPECT_EQ(height, 143);
  GetDesignationTrace(sampleCatalogue.session(), instance->Get_ObjectID(), true, 16, large, height,
                      largeTrace);
  EXPECT_LT(small.width(), large.width());
  EXPECT_LT(small.height(), large.height());
  EXPECT_NE(smallTrace, largeTrace);
  const Drawn drawn = drawnIn(largeTrace);
  ASSERT_TRUE(drawn.read);
  EXPECT_EQ(drawn.texts, (QStringList{"Круг 20", "ГОСТ 2590-2006", "Сталь 20"}))
      << drawn.texts.join('|').toStdString();
  EXPECT_EQ(drawn.lines, 1);
  // The sizes and the italic passed to the trace calls are theirs alone: the remembered choice is
  // still index 5 and upright.
  EXPECT_EQ(ViewFontSizeIndex(), 5);
  EXPECT_FALSE(ViewItalic());

  // The starting values are made up so that a write would show. For an unknown instance the trace
  // is emptied, while the size and the height are left as they were.
  QSize untouched(7, 7);
  int untouchedHeight = 9;
  QString trace = "x";
  GetDesignationTrace(sampleCatalogue.session(), "VNOSUCHINSTANCE", false, 8, untouched, untouchedHeight,
                      trace);
  EXPECT_TRUE(trace.isEmpty());
  EXPECT_EQ(untouched, QSize(7, 7));
  EXPECT_EQ(untouchedHeight, 9);
}

// Every instance of the sample is drawn from its own template: the size and
// the sortament's standard over the line, the masked grade and the technical
// conditions under it.
TEST_F(DesignationView, SampleInstancesDrawTheirTemplates) {
  const struct {
    const char* material;
    const char* standard;
    const char* size;
    // The texts are expected in drawing order. Three of them form a fraction with a bar, whereas
    // the last case is written on one line.
    QStringList texts;
  } cases[] = {
      {"Сталь 45", "ГОСТ 2590-2006", "20", {"Круг", "20 ГОСТ 2590-2006", "45 ГОСТ 1050-2013"}},
      {"Ст3сп", "ГОСТ 8509-93", "50×50×5", {"Уголок", "50×50×5 ГОСТ 8509-93", "Ст3сп ГОСТ 535-2005"}},
      {"Сталь 20", "ГОСТ 8732-78", "57×3,5", {"Труба", "57×3,5 ГОСТ 8732-78", "В20 ГОСТ 8731-74"}},
      {"Д16", "ГОСТ 21488-97", "20", {"Пруток Д16 20 ГОСТ 21488-97"}},
  };
  for (const auto& c : cases) {
    TSortamentEx* found = nullptr;
    for (bo::BusinessObject* o : all("SortamentEx.allInstances")) {
      auto* i = static_cast<TSortamentEx*>(o);
      TSortamentMaterial* l = i->Get_sortamentMaterial();
      // An instance is identified by its material, standard and size together, since one name
      // alone can fit several. Each link followed here has to be set.
      if (l->Get_material()->Get_Name() == QString::fromUtf8(c.material) &&
          l->Get_sortament()->Get_gost_SORT()->Get_Name() == QString::fromUtf8(c.standard) &&
          i->Get_typoSizeValue()->Get_ItemValue() == QString::fromUtf8(c.size))
        found = i;
    }
    ASSERT_NE(found, nullptr) << c.material;
    QSize extent;
    int height = 0;
    QString trace;
    GetDesignationTrace(sampleCatalogue.session(), found->Get_ObjectID(), false, 14, extent, height, trace);
    const Drawn drawn = drawnIn(trace);
    ASSERT_TRUE(drawn.read) << c.material;
    EXPECT_EQ(drawn.texts, c.texts) << c.material;
    // Three texts mean a fraction and therefore one bar; the single text of "Д16" has none.
    EXPECT_EQ(drawn.lines, c.texts.size() == 3 ? 1 : 0) << c.material;
  }
}

}  // namespace

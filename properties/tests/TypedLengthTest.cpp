// Fields whose text goes to a column of a fixed width refuse, where the
// text is typed, what the column would refuse at the save, and say so.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <functional>
#include <memory>

#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "editors/document/DocumentEditorDialog.h"
#include "editors/material/MaterialEditorDialog.h"
#include "properties/definition/PropDefEditor.h"
#include "properties/enums/EnumsPanel.h"
#include "properties/enums/StrInput.h"
#include "properties/tests/PropertiesCatalogue.h"

namespace {

using namespace properties;
using namespace properties::testing;

// The tooltip is compared with this text as a whole once arg() has put the limit in place of %1,
// so any change of wording in the fields has to be made here too.
const QString kLimitTip = QStringLiteral("Количество символов не должно превышать %1");

// Adds to the catalogue fixture typing by separate key events and a look at what a save left in
// the database file.
class TypedLength : public PropertiesCatalogue {
 protected:
  // Types `count` Cyrillic letters into the field key by key.
  static void typeLetters(QLineEdit* edit, int count) {
    // QLineEdit inserts the text an event carries, so the key code can stay unknown for a Cyrillic
    // letter.
    for (int i = 0; i < count; ++i)
      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QStringLiteral("Ж"), Qt::NoModifier);
  }
  static void clearAndType(QLineEdit* edit, int count) {
    edit->setFocus();
    // The stored text has to go first, or its length would count towards the limit and the number
    // of letters typed would prove nothing.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeLetters(edit, count);
  }
  // Reads through a connection of its own, so the answer comes from the file and not from objects
  // in memory. Gives an empty string when no item belongs to the code.
  QString storedItemValue(const QString& code) const {
    QString value;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("typed-length"));
      db.setDatabaseName(sample.databaseFile());
      EXPECT_TRUE(db.open());
      QSqlQuery q(db);
      q.prepare(
          QStringLiteral("SELECT i.ITEMVALUE FROM PROPDEFENUMITEM i JOIN PROPDEF d ON i.PROPDEF = d.BOLD_ID "
                         "WHERE d.CODE = ?"));
      q.addBindValue(code);
      EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
      // Only the first row is read and the query sets no order, so the result is definite only for
      // a definition with a single item.
      if (q.next()) value = q.value(0).toString();
    }
    // Qt wants no database or query object alive when a connection is removed, hence the inner
    // block that ends both before this call.
    QSqlDatabase::removeDatabase(QStringLiteral("typed-length"));
    return value;
  }
};

// Every editor's field over a stored text: one letter more than its column
// takes is refused as it is typed, with the limit told at the field.
TEST_F(TypedLength, EveryFieldOverAStoredTextStopsAtItsColumnsWidth) {
  uikit::SetEditingMode(true);
  struct Case {
    const char* window;
    const char* field;
    int limit;
    // A factory, so each row gets a fresh window, opened only when the loop reaches it.
    std::function<std::unique_ptr<QDialog>()> open;
  };
  auto definitionEditor = [this] {
    catalogue::BeginTransaction();
    auto d = std::make_unique<TfrmPropDefEditor>(std::make_unique<PropDefEditorLogic>(
        core::EditChange, byCode("SIGMA_B"), catalogue::ProgramContext()));
    d->fill();
    return std::unique_ptr<QDialog>(std::move(d));
  };
  auto materialEditor = [this] {
    catalogue::BeginTransaction();
    auto d = std::make_unique<editors::MaterialEditorDialog>(std::make_unique<editors::MaterialEditorLogic>(
        core::EditChange, first<TMaterial>("Material.allInstances"), catalogue::ProgramContext()));
    d->fill();
    return std::unique_ptr<QDialog>(std::move(d));
  };
  auto documentEditor = [this] {
    catalogue::BeginTransaction();
    auto d = std::make_unique<editors::DocumentEditorDialog>(
        std::make_unique<editors::DocumentEditorLogic>(core::EditChange, first<TGOST>("GOST.allInstances")));
    d->fill();
    return std::unique_ptr<QDialog>(std::move(d));
  };
  // Opens no transaction, unlike the three editors; the rollback loop below then has nothing of
  // its to undo.
  auto valueInput = [] {
    return std::unique_ptr<QDialog>(
        std::make_unique<TfrmStrInput>(true, QString(), ItemValueLength(), nullptr));
  };
  // The widths are written out as numbers, so a limit changed in the program, ItemValueLength()
  // included, fails here.
  const Case cases[] = {
      {"definition", "edName", 255, definitionEditor}, {"definition", "edCode", 50, definitionEditor},
      {"material", "edName", 255, materialEditor},     {"material", "edCode", 50, materialEditor},
      {"document", "edName", 255, documentEditor},     {"document", "edURL", 255, documentEditor},
      {"value input", "edValue", 80, valueInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + c.field);
    std::unique_ptr<QDialog> window = c.open();
    show(*window);
    auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(c.field));
    ASSERT_NE(edit, nullptr);
    // A tip left by the previous case could pass for this one: both document fields have the limit
    // 255 and so the same text.
    QToolTip::hideText();
    // For a limit of 50 this types 51 letters and 50 must stay. Each letter takes two bytes in
    // UTF-8, so a limit counted in bytes would stop too early.
    clearAndType(edit, c.limit + 1);
    EXPECT_EQ(edit->text().size(), c.limit);
    EXPECT_TRUE(QToolTip::isVisible()) << "the refusal is not told";
    EXPECT_EQ(QToolTip::text().toStdString(), kLimitTip.arg(c.limit).toStdString());
    // The window goes before the rollback, so no editor is left showing objects whose changes are
    // being undone.
    window.reset();
    // Level() is below zero when no transaction is open, so this unwinds every nested one before
    // the next case.
    if (auto* undo = catalogue::GetUndoManager())
      while (undo->Level() >= 0) undo->RollbackTransaction();
  }
}

// A new definition of a list of values, or of designation masks, saves with
// a value as long as its column takes; typed longer, the input keeps what fits.
TEST_F(TypedLength, ANewListValueTypedTooLongSavesWhatTheColumnTakes) {
  uikit::SetEditingMode(true);
  struct Case {
    const char* name;
    TypeRadio radio;
    const char* code;
  };
  const Case cases[] = {{"enumeration", TypeRadio::Enumeration, "LONG_ENUM"},
                        {"designation masks", TypeRadio::Designation, "LONG_MASK"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    catalogue::BeginTransaction();
    TPropDef* def = addDefinition(groupNamed(QStringLiteral("Механические свойства")), QString(), 0);
    TfrmPropDefEditor d(
        std::make_unique<PropDefEditorLogic>(core::EditAdd, def, catalogue::ProgramContext()));
    d.fill();
    show(d);
    auto* name = d.findChild<QLineEdit*>(QStringLiteral("edName"));
    name->setFocus();
    // The same string serves as name and code; the code later finds the saved item in the
    // database.
    QTest::keyClicks(name, QString::fromLatin1(c.code));
    d.codeEdit()->setFocus();
    QTest::keyClicks(d.codeEdit(), QString::fromLatin1(c.code));
    QRadioButton* radio = d.radio(c.radio);
    // Clicks near the left edge, since the centre of a stretched radio button may lie past its
    // label, where a click does nothing.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    ASSERT_NE(d.enums(), nullptr);
    ASSERT_TRUE(d.enums()->isVisible());
    // Set up before Insert is pressed, because the modal input has to be filled in and closed
    // while it is open.
    whenModal(
        [&](QWidget* modal) {
          auto* input = qobject_cast<TfrmStrInput*>(modal);
          // A failed assertion here leaves only the lambda; the test itself goes on to its next
          // check.
          ASSERT_NE(input, nullptr);
          typeLetters(input->edit(), 81);
          QTest::mouseClick(input->okButton(), Qt::LeftButton);
        },
        &d);
    d.enums()->grid()->setFocus();
    QTest::keyClick(d.enums()->grid(), Qt::Key_Insert);
    settle();
    // One item exactly, which storedItemValue() relies on.
    ASSERT_EQ(def->Get_items().count(), 1);
    ASSERT_TRUE(d.okButton()->isEnabled());
    // Drops boxes recorded earlier, so those listed below come from the save.
    ui.clear();
    QTest::mouseClick(d.okButton(), Qt::LeftButton);
    for (const auto& box : ui.boxes()) ADD_FAILURE() << "box: " << box.text.toStdString();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Level -1 means the transaction begun for this case is no longer open.
    EXPECT_EQ(level(), -1) << "the save failed";
    // Of the 81 letters typed, the first 80 must reach the file.
    EXPECT_EQ(storedItemValue(QString::fromLatin1(c.code)).toStdString(),
              QString(80, QChar(u'Ж')).toStdString());
  }
}

}  // namespace

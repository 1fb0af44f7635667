// The windows listing the values of one definition or one context: moving
// values to another definition by type, and to another context, on the
// shipped sample.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QPushButton>
#include <QTableView>

#include "catalogue/BoldDataModule.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/UndoManager.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/objsys/views/BoldListModel.h"
#include "platform/testkit/TempHome.h"
#include "properties/managers/TreeManager.h"
#include "properties/tests/PropertiesCatalogue.h"
#include "properties/values/ValuesWindow.h"

namespace {

using namespace properties;
using namespace properties::testing;

// Helpers the window tests share: the group new definitions go into, owners to hang values on,
// ready value records and contexts.
class Values : public PropertiesCatalogue {
 protected:
  TPropDefGroup* group() { return groupNamed(QStringLiteral("Механические свойства")); }
  // Answers the first n materials by name, so that repeated runs on the same sample pick the same
  // owners. A smaller catalogue gives fewer, which is why the tests that need several assert the
  // size first.
  std::vector<TMaterial*> materials(int n) {
    std::vector<TMaterial*> out;
    for (bo::BusinessObject* o : sample.all("Material.allInstances->orderby(name)"))
      if (auto* m = dynamic_cast<TMaterial*>(o); m && int(out.size()) < n) out.push_back(m);
    return out;
  }
  // The arguments mean different things by kind. For a range a and b are its ends: record(2, 2, 9)
  // is 2 to 9. For a tolerance a is the nominal and b and c are the deviations: record(3, 10, 0.5,
  // -0.25) is 10 with +0.5 and -0.25, so 9.75 to 10.5.
  static catalogue::TPropValueRec record(int kind, double a = 0, double b = 0, double c = 0,
                                         const QString& text = {}) {
    catalogue::TPropValueRec rec;
    rec.ValueKind = kind;
    rec.Factor = 1.0;
    rec.Nominal = a;
    rec.RangeMin = a;
    rec.RangeMax = b;
    rec.DeviationUp = b;
    rec.DeviationDown = c;
    rec.ValueText = text;
    return rec;
  }
  // The first call creates the group and later calls in the same test put their contexts into it.
  // GoogleTest builds a fixture object per test, so contexts_ starts null each time.
  TContext* newContext(const QString& name) {
    if (!contexts_) {
      contexts_ = sys().create<TContextGroup>();
      contexts_->Set_Name("Состояние поставки");
    }
    auto* c = sys().create<TContext>();
    c->Set_Name(name);
    c->Set_partOf(contexts_);
    return c;
  }
  TContextGroup* contexts_ = nullptr;
};

TEST_F(Values, ReassigningTakesTheKindFromTheTargetTypeAndKeepsEachRowsOwnNumbers) {
  uikit::SetEditingMode(true);
  // The types are those of a definition: 0 number, 1 enumeration, 2 text, 3 yes/no. kind is the
  // value's kind expected after the move; min1 and max1 are checked for the first owner alone.
  struct Case {
    const char* what;
    int sourceType;
    catalogue::TPropValueRec first, second;
    int targetType;
    int kind;
    double origin1, origin2, min1, max1;
    bool textFromFormat;
  };
  // Numbers, ranges and tolerances share definition type 0, so a move between two such definitions
  // keeps the kind: the range 2 to 9 stays kind 2 with its origin at 2. Yes/no on a number becomes
  // kind 1 holding 1 or 0, and whatever goes to a text becomes kind 4.
  const Case cases[] = {
      {"number to number", 0, record(1, 5), record(1, 7), 0, 1, 5, 7, 5, 5, false},
      {"range to number", 0, record(2, 2, 9), record(2, 3, 4), 0, 2, 2, 3, 2, 9, false},
      {"tolerance to number", 0, record(3, 10, 0.5, -0.25), record(3, 20, 1, -1), 0, 3, 10, 20, 9.75, 10.5,
       false},
      {"number to text", 0, record(1, 5), record(2, 1, 2), 2, 4, 0, 0, 0, 0, true},
      {"text to text", 2, record(4, 0, 0, 0, "горячая"), record(4, 0, 0, 0, "холодная"), 2, 4, 0, 0, 0, 0,
       true},
      {"yes/no to number", 3, record(6, 1), record(6, 0), 0, 1, 1, 0, 1, 1, false},
      {"yes/no to text", 3, record(6, 1), record(6, 0), 2, 4, 0, 0, 0, 0, true},
      {"yes/no to yes/no", 3, record(6, 1), record(6, 0), 3, 6, 1, 0, 1, 1, false},
  };
  const std::vector<TMaterial*> owners = materials(2);
  ASSERT_EQ(owners.size(), 2u);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    catalogue::BeginTransaction();
    TPropDef* source = addDefinition(group(), QStringLiteral("S%1").arg(n), c.sourceType);
    TPropDef* target = addDefinition(group(), QStringLiteral("T%1").arg(n++), c.targetType);
    TPropValue* v1 = catalogue::SetPropertyValue(owners[0], source, QString(), c.first);
    TPropValue* v2 = catalogue::SetPropertyValue(owners[1], source, QString(), c.second);
    catalogue::CommitTransaction();
    // Read before the move, because ReassignValues deletes v1 and v2. A text target must hold
    // exactly these shown texts.
    const QString text1 = v1->Get_Format(), text2 = v2->Get_Format();

    PropDefPropertiesLogic logic(true, source, false);
    logic.open();
    logic.setSelection({v1, v2});
    EXPECT_EQ(logic.ReassignValues(target), 2);
    logic.close(true);
    EXPECT_EQ(level(), -1);

    // The moved values are new objects, so they are looked up by owner and target. The empty ID
    // asks for the value without a context, since the source values had none.
    TPropValue* r1 = catalogue::FindContextPropValue(owners[0], target, QString());
    TPropValue* r2 = catalogue::FindContextPropValue(owners[1], target, QString());
    ASSERT_NE(r1, nullptr);
    ASSERT_NE(r2, nullptr);
    // A move, not a copy: nothing may be left on the source definition.
    EXPECT_EQ(catalogue::FindContextPropValue(owners[0], source, QString()), nullptr);
    EXPECT_EQ(r1->Get_FormatType(), c.kind);
    EXPECT_EQ(r2->Get_FormatType(), c.kind);
    if (c.textFromFormat) {
      EXPECT_EQ(r1->Get_TextValue(), text1);
      EXPECT_EQ(r2->Get_TextValue(), text2);
    } else {
      EXPECT_DOUBLE_EQ(r1->Get_BU_Origin(), c.origin1);
      EXPECT_DOUBLE_EQ(r2->Get_BU_Origin(), c.origin2);
      if (c.kind != 6) {
        EXPECT_DOUBLE_EQ(r1->Get_BU_Min(), c.min1);
        EXPECT_DOUBLE_EQ(r1->Get_BU_Max(), c.max1);
      }
    }
  }
  // The values hang on the owners, but neither setting nor moving them may leave an object of the
  // owners' class marked as changed.
  EXPECT_FALSE(catalogue::HasDirtyObjectOfClasses(sys(), {&owners[0]->classInfo()}));
}

TEST_F(Values, TargetsOfAReassignmentFollowTheSourceTypeAndEnumerationsOfferNone) {
  uikit::SetEditingMode(true);
  struct Case {
    int type;
    const char* condition;
  };
  // A number may go to a number or a text, a text only to a text, and yes/no to whatever is not an
  // enumeration.
  const Case cases[] = {{0, "(propType=0)or(propType=2)"}, {2, "propType=2"}, {3, "propType<>1"}};
  for (const Case& c : cases) {
    PropDefPropertiesLogic logic(false, addDefinition(group(), "X", c.type), false);
    EXPECT_EQ(logic.reassignCondition(), QString::fromLatin1(c.condition)) << c.type;
  }
  TMaterial* owner = materials(1)[0];
  TPropDef* enumeration = addDefinition(group(), "E", 1);
  PropDefPropertiesLogic logic(false, enumeration, false);
  logic.setCurrent(catalogue::SetPropertyValue(owner, enumeration, QString(), record(4, 0, 0, 0, "x")));
  // Changing is allowed here, so the refusal on the next line can only come from the definition
  // being an enumeration.
  EXPECT_TRUE(logic.changeEnabled());
  EXPECT_FALSE(logic.reassignEnabled());
  // The same definition and value in designation mode: the change command must be hidden, not
  // merely disabled.
  PropDefPropertiesLogic designations(false, enumeration, true);
  designations.setCurrent(logic.current());
  EXPECT_FALSE(designations.changeVisible());
}

TEST_F(Values, MovingThreeRowsToAContextWhereOneOwnerCollidesMovesTwoAndReportsOne) {
  uikit::SetEditingMode(true);
  const std::vector<TMaterial*> owners = materials(3);
  ASSERT_EQ(owners.size(), 3u);
  TPropDef* hardness = byCode("HB");
  TContext* annealed = newContext("Отожжённое");
  TContext* hardened = newContext("Закалённое");
  catalogue::SaveChanges();
  std::vector<TPropValue*> values;
  for (TMaterial* m : owners)
    values.push_back(catalogue::SetPropertyValue(m, hardness, annealed->Get_ObjectID(), record(1, 150)));
  // The collision: the second owner already has a hardness in the target context, so its row must
  // stay where it is.
  TPropValue* already =
      catalogue::SetPropertyValue(owners[1], hardness, hardened->Get_ObjectID(), record(1, 300));
  catalogue::SaveChanges();
  ASSERT_EQ(annealed->Get_propValue().count(), 3);

  TfrmContextProperties window(true, annealed);
  show(window);
  // Watches the model until the test ends, so a wrong row signal while values leave the list
  // aborts the run.
  QAbstractItemModelTester tester(window.grid()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(window.grid()->model()->rowCount(), 3);
  // The action needs a current value besides the selection, see changeContextEnabled().
  window.grid()->setCurrentIndex(window.grid()->model()->index(0, 0));
  window.grid()->selectAll();
  ASSERT_TRUE(window.ActionChangeContext->isEnabled());
  // Set up before the trigger, because trigger() returns only after the modal manager has closed.
  whenModal(
      [&](QWidget* modal) {
        auto* manager = qobject_cast<TfrmTreeManager*>(modal);
        // On failure the manager is closed all the same, so that trigger() returns and the test
        // fails instead of hanging.
        if (!manager || !manager->Locate(hardened)) {
          ADD_FAILURE() << "the contexts manager did not show the target";
          modal->close();
          return;
        }
        QTest::mouseClick(manager->okButton(), Qt::LeftButton);
      },
      &window);
  window.ActionChangeContext->trigger();
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_TRUE(ui.boxes()[0].text.startsWith(QStringLiteral("Пропущено значений: 1.")));
  EXPECT_EQ(values[0]->Get_context(), hardened);
  EXPECT_EQ(values[1]->Get_context(), annealed);  // its owner holds one there
  EXPECT_EQ(values[2]->Get_context(), hardened);
  EXPECT_EQ(already->Get_context(), hardened);
  // Lets the list catch up with the links: two values have left this context and the skipped one
  // remains, hence one row.
  settle();
  EXPECT_EQ(window.grid()->model()->rowCount(), 1);
  QTest::mouseClick(window.okButton(), Qt::LeftButton);
  EXPECT_EQ(level(), -1);
  EXPECT_EQ(ui.boxes().size(), 1);  // OK commits without a question
}

TEST_F(Values, TheValuesOfADefinitionListTheirOwnersAndPassTheModelTester) {
  TMaterial* owner = materials(1)[0];
  TPropDef* hardness = byCode("HB");
  catalogue::SetPropertyValue(owner, hardness, QString(), record(1, 180));
  TfrmPropDefProperties window(false, hardness, false);
  show(window);
  QAbstractItemModelTester tester(window.grid()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  // A lower bound, as other objects of the sample may have a hardness too.
  EXPECT_GE(window.grid()->model()->rowCount(), 1);
  EXPECT_EQ(window.grid()->model()->columnCount(), 4);
  EXPECT_FALSE(window.ActionChange->isEnabled());  // not in the editing mode
  QTest::mouseClick(window.exitButton(), Qt::LeftButton);
  EXPECT_TRUE(ui.boxes().isEmpty());
}

// A fresh session on a saved catalogue where a definition has many values:
// the window lists them all by their owners' names and reads them in a few
// statements (a chunk of rows per statement; cells only for rows drawn).
TEST(ValuesOfASavedCatalogue, ManyValuesAreListedByOwnerReadingAFewStatements) {
  // Large enough that a statement per value would go far past the limit of 40 checked below.
  constexpr int kMany = 1200;
  uikit::AnsweringUiService ui;
  // Declared outside the block, so that the home outlives the first session and the second one
  // finds the saved file in it.
  testkit::TempHome home;
  {
    cattest::OpenCatalogue sample(home);
    ASSERT_TRUE(sample.opened());
    auto* hardness = sample.first<TPropDef>("PropDef.allInstances->select(code=varName)", "HB");
    ASSERT_TRUE(hardness);
    auto* group = sample.system().create<TMaterialGroup>();
    group->Set_Name(QStringLiteral("Стали для испытаний"));
    catalogue::TPropValueRec rec;
    rec.ValueKind = 1;
    rec.Factor = 1.0;
    for (int i = 0; i < kMany; ++i) {
      auto* m = sample.system().create<TMaterial>();
      // Names run against the order of creation: i = 0 gives 01200 and i = 1199 gives 00001, so a
      // list in creation order would fail. The padding to five digits makes text order equal
      // number order.
      m->Set_Name(QStringLiteral("Сталь %1").arg(kMany - i, 5, 10, QLatin1Char('0')));
      m->Set_partOf(group);
      rec.Nominal = 100 + i;
      catalogue::SetPropertyValue(m, hardness, QString(), rec);
    }
    catalogue::SaveChanges();
  }
  // The program's next session on the saved file.
  catalogue::TBoldDataModule session;
  ASSERT_TRUE(catalogue::SystemOpened());
  bo::PersistenceMapper& mapper = *catalogue::CatalogueMapper();
  auto* hardness = static_cast<TPropDef*>(
      bo::evaluateQuery(mapper, QStringLiteral("PropDef.allInstances->select(code='HB')")).objects.at(0));
  // Taken after the definition is fetched, so only the window's own reading counts against the
  // limit.
  const qint64 before = mapper.readStatements();
  TfrmPropDefProperties window(false, hardness, false);
  window.resize(800, 500);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  settle();
  (void)window.grab();
  EXPECT_LE(mapper.readStatements() - before, 40);
  const QAbstractItemModel* model = window.grid()->model();
  ASSERT_GE(model->rowCount(), kMany);
  // Only the rows drawn computed their cells (and watch their values'
  // contexts); the last row's did not.
  auto valueAt = [&](int row) {
    return static_cast<bo::BusinessObject*>(
        model->index(row, 0).data(boviews::TBoldListModel::ObjectRole).value<void*>());
  };
  // Tells whether anything subscribes to the value's context link. The context column reads
  // context.name, so a row whose cells were computed has a subscriber there and an untouched row
  // has none.
  auto watched = [&](bo::BusinessObject* value) {
    const int context = value->classInfo().findMember(u"context")->index;
    return value->system().memberPublisher(value, context).hasSubscribers();
  };
  EXPECT_TRUE(watched(valueAt(0)));
  EXPECT_FALSE(watched(valueAt(model->rowCount() - 1)));
  QStringList ours;
  // Reads a cell of every row, so it has to come after the check that the last row was not
  // computed. The prefix keeps the rows made above, whose numbers 00001 to 01200 all begin with 0.
  for (int r = 0; r < model->rowCount(); ++r)
    if (const QString name = model->index(r, 0).data().toString(); name.startsWith(QStringLiteral("Сталь 0")))
      ours << name;
  ASSERT_EQ(ours.size(), kMany);
  QStringList sorted = ours;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(ours, sorted);
}

}  // namespace

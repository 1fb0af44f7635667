// The properties panel and the value editor as a user reaches them on the
// shipped sample: the panel on its tab, the editor from its commands and
// from the values window, boxes answered by script.
#include <limits>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

#include "catalogue/ClipBoard.h"
#include "catalogue/LookUps.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/Session.h"
#include "catalogue/UnitsPresentation.h"
#include "catalogue/testing/ScreenCatalogue.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "editors/units/MeasurementCombo.h"
#include "platform/objsys/views/BoldListModel.h"
#include "platform/testkit/ComboBoxes.h"
#include "platform/ui/WindowOpener.h"
#include "properties/filters/PropDefFilters.h"
#include "properties/panel/PropertiesPanel.h"
#include "properties/tests/PropertiesCatalogue.h"
#include "properties/values/PropValueEditor.h"
#include "properties/values/ValuesWindow.h"
#include "window_entries/EditorsEntries.h"

namespace {

using namespace properties;
using namespace properties::testing;

class Panel : public PropertiesCatalogue {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sample.opened());
    PropValueEditorLogic::forgetRemembered();
    group_ = sys().create<TMaterialGroup>();
    group_->Set_Name(QStringLiteral("Стали для испытаний"));
    material_ = sys().create<TMaterial>();
    material_->Set_Name(QStringLiteral("Сталь испытательная"));
    material_->Set_partOf(group_);
    defs_ = groupNamed(QStringLiteral("Механические свойства"));
    ASSERT_TRUE(defs_);
    uikit::SetEditingMode(true);
    host_.resize(760, 360);
    new QVBoxLayout(&host_);
    panel_ = static_cast<TfrmProperties*>(CreatePropertiesPanel(sample.session(), 11, &host_));
  }
  void TearDown() override {
    catalogue::GetClipBoard().Clear(false);
    PropertiesCatalogue::TearDown();
  }
  static catalogue::TPropValueRec number(double n) {
    catalogue::TPropValueRec rec;
    rec.ValueKind = 1;
    rec.Factor = 1.0;
    rec.Nominal = rec.RangeMin = rec.RangeMax = n;
    return rec;
  }
  TPropValue* put(TPropHavingObject* owner, TPropDef* def, double n, const QString& context = {}) {
    return catalogue::SetPropertyValue(owner, def, context, number(n));
  }
  // The panel shown on `object`, the grid focused (the panel is active).
  void showOn(bo::BusinessObject* object) {
    panel_->SetObject(object);
    show(host_);
    panel_->bgProperties->setFocus(Qt::OtherFocusReason);
    settle();
    panel_->UpdateActions();
  }
  int rowOf(TPropValue* value) {
    const auto& rows = panel_->logic().rows();
    const auto at = std::find(rows.begin(), rows.end(), value);
    return at == rows.end() ? -1 : int(at - rows.begin());
  }
  void click(int row, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    // Back in the window after a dialog closed.
    QApplication::setActiveWindow(&host_);
    QTableWidget* grid = panel_->bgProperties;
    const QRect cell = grid->visualItemRect(grid->item(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys, cell.center());
    settle();
    panel_->UpdateActions();
  }
  std::vector<TPropValue*> ownValues(TPropHavingObject* owner, TPropDef* def) {
    std::vector<TPropValue*> out;
    for (bo::BusinessObject* o : PropertyLinksOf(owner))
      if (auto* link = dynamic_cast<TProperties*>(o);
          link && link->Get_propHavingObject() == owner && link->Get_propDef() == def)
        for (bo::BusinessObject* v : link->Get_propValue())
          if (!v->isDeleted()) out.push_back(static_cast<TPropValue*>(v));
    return out;
  }
  // A context "Закалённое" in a new group.
  TContext* addContext() {
    auto* contexts = sys().create<TContextGroup>();
    contexts->Set_Name(QStringLiteral("Состояние"));
    auto* context = sys().create<TContext>();
    context->Set_Name(QStringLiteral("Закалённое"));
    context->Set_partOf(contexts);
    return context;
  }
  // Runs `sql` on the catalogue's file through a second connection, as
  // another program would; the first column of the first row.
  QVariant onFile(const QString& sql) {
    QVariant out;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
      db.setDatabaseName(sample.databaseFile());
      EXPECT_TRUE(db.open());
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
      if (q.next()) out = q.value(0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
    return out;
  }
  int onFileCount(const QString& where) {
    return onFile(QStringLiteral("SELECT COUNT(*) FROM PROPVALUE WHERE ") + where).toInt();
  }
  static QPushButton* button(QWidget* dialog, const char* name) {
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
  }

  TMaterialGroup* group_ = nullptr;
  TMaterial* material_ = nullptr;
  TPropDefGroup* defs_ = nullptr;
  QWidget host_;
  TfrmProperties* panel_ = nullptr;
};

// An inherited value, then "Добавить свойство..." for its definition and
// Yes to the question: an own value stands beside the group's.
TEST_F(Panel, AnInheritedValueThenYesStoresAnOwnValueBesideIt) {
  TPropDef* def = addDefinition(defs_, QStringLiteral("Испытательное число"), 0);
  TPropValue* inherited = put(group_, def, 5);
  showOn(material_);
  ASSERT_EQ(rowOf(inherited), 0);
  EXPECT_FALSE(panel_->logic().isOwn(inherited));
  uikit::ScopedWindowEntry picker(kPickPropDef, [&](const catalogue::Session&, int, TPropDef*, const QString&,
                                                    const bo::ocl::Variables&, bool) { return def; });
  ui.answer(uikit::AnswerYes);
  whenModal([&](QWidget* dialog) {
    QTest::mouseClick(button(dialog, "btnPropDef"), Qt::LeftButton);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("edNumberS"));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("7,5"));
    QTest::mouseClick(button(dialog, "btnOK"), Qt::LeftButton);
  });
  QTest::keyClick(panel_->bgProperties, Qt::Key_Insert);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Имеется унаследованное свойство.\nВвести собственное ?"));
  const std::vector<TPropValue*> own = ownValues(material_, def);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_DOUBLE_EQ(own[0]->Get_BU_Origin(), 7.5);
  EXPECT_FALSE(inherited->isDeleted());
  EXPECT_DOUBLE_EQ(inherited->Get_BU_Origin(), 5);
  // The own value hides the one it overrides.
  EXPECT_EQ(rowOf(inherited), -1);
  EXPECT_GE(rowOf(own[0]), 0);
}

// The panel's keys come before the window's commands on the same key while
// the panel's command is enabled; a disabled one leaves the key to them.
TEST_F(Panel, ThePanelsEnabledCommandTakesItsKeyBeforeTheWindows) {
  QAction windowNew(QStringLiteral("Новый материал..."), &host_);
  windowNew.setShortcut(Qt::Key_Insert);
  windowNew.setShortcutContext(Qt::WindowShortcut);
  host_.addAction(&windowNew);
  int windowRuns = 0;
  QObject::connect(&windowNew, &QAction::triggered, [&] { ++windowRuns; });
  int editorRuns = 0;
  uikit::ScopedWindowEntry editor(editors::kEditPropValue,
                                  [&](int mode, bo::BusinessObject*, bo::BusinessObject* owner) {
                                    EXPECT_EQ(mode, 0);
                                    EXPECT_EQ(owner, material_);
                                    ++editorRuns;
                                    return static_cast<bo::BusinessObject*>(nullptr);
                                  });
  showOn(material_);
  ASSERT_TRUE(panel_->ActionNew->isEnabled());
  QTest::keyClick(panel_->bgProperties, Qt::Key_Insert);
  EXPECT_EQ(editorRuns, 1);
  EXPECT_EQ(windowRuns, 0);
  uikit::SetEditingMode(false);
  panel_->UpdateActions();
  QTest::keyClick(panel_->bgProperties, Qt::Key_Insert);
  EXPECT_EQ(editorRuns, 1);
  EXPECT_EQ(windowRuns, 1);
}

// "Добавить свойство..." on the panel's tool bar is enabled exactly when a
// click on it opens the value editor: before the grid was ever clicked too,
// and never in read mode.
TEST_F(Panel, TheAddButtonIsEnabledExactlyWhenItsClickOpensTheEditor) {
  int editorRuns = 0;
  uikit::ScopedWindowEntry editor(editors::kEditPropValue,
                                  [&](int, bo::BusinessObject*, bo::BusinessObject*) {
                                    ++editorRuns;
                                    return static_cast<bo::BusinessObject*>(nullptr);
                                  });
  auto* elsewhere = new QLineEdit(&host_);
  host_.layout()->addWidget(elsewhere);
  panel_->SetObject(material_);
  show(host_);
  elsewhere->setFocus(Qt::OtherFocusReason);
  settle();
  QToolBar* bar = panel_->findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  QWidget* plus = bar->widgetForAction(panel_->ActionNew);
  ASSERT_NE(plus, nullptr);
  for (bool editing : {true, false}) {
    SCOPED_TRACE(editing);
    uikit::SetEditingMode(editing);
    panel_->UpdateActions();
    const int before = editorRuns;
    EXPECT_EQ(plus->isVisible() && plus->isEnabled(), editing);
    if (plus->isVisible()) QTest::mouseClick(plus, Qt::LeftButton);
    settle();
    EXPECT_EQ(editorRuns - before, editing ? 1 : 0);
  }
}

// A definition a designation template uses: the context is off and cannot
// be ticked, both when a value of it is changed and when it is picked.
TEST_F(Panel, ADefinitionUsedInATemplateTakesNoContext) {
  TPropDef* def = addDefinition(defs_, QStringLiteral("Размер в обозначении"), 0);
  auto* pattern = sys().create<TDesignationPattern>();
  auto* field = sys().create<TFieldDef>();
  field->Set_designationPattern(pattern);
  field->Set_propDef(def);
  auto* contexts = sys().create<TContextGroup>();
  contexts->Set_Name(QStringLiteral("Состояние"));
  auto* context = sys().create<TContext>();
  context->Set_Name(QStringLiteral("Отожжённое"));
  context->Set_partOf(contexts);
  TPropValue* value = put(material_, def, 12, context->Get_ObjectID());
  showOn(material_);
  click(rowOf(value));
  ASSERT_TRUE(panel_->ActionUpdate->isEnabled());
  bool checked = false;
  whenModal([&](QWidget* dialog) {
    auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("cbContext"));
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(dialog->findChild<QLineEdit*>(QStringLiteral("beContext"))->text().isEmpty());
    checked = true;
    QTest::mouseClick(button(dialog, "btnCancel"), Qt::LeftButton);
  });
  QTest::keyClick(panel_->bgProperties, Qt::Key_F4);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(value->isDeleted()) << "a cancelled change deletes nothing";

  PropValueEditorLogic add(core::EditAdd, nullptr, material_);
  add.tickContext(true);
  add.setContext(context);
  add.setDefinition(def);
  EXPECT_FALSE(add.contextTicked());
  EXPECT_FALSE(add.contextCheckEnabled());
  EXPECT_EQ(add.context(), nullptr);
}

// An enumeration without items keeps OK disabled; with items the first is
// chosen and OK stores it.
TEST_F(Panel, AnEnumerationWithoutItemsKeepsOkDisabled) {
  TPropDef* empty = addDefinition(defs_, QStringLiteral("Пустой перечень"), 1);
  TPropDef* supply = addDefinition(defs_, QStringLiteral("Состояние поставки"), 1);
  for (const char* text : {"Отожжённое", "Горячекатаное"}) {
    auto* item = sys().create<TPropDefEnumItem>();
    item->Set_ItemValue(QString::fromUtf8(text));
    item->Set_propDef(supply);
  }
  showOn(material_);
  TPropDef* offered = empty;
  uikit::ScopedWindowEntry picker(kPickPropDef, [&](const catalogue::Session&, int, TPropDef*, const QString&,
                                                    const bo::ocl::Variables&, bool) { return offered; });
  bool seen = false;
  whenModal([&](QWidget* dialog) {
    QTest::mouseClick(button(dialog, "btnPropDef"), Qt::LeftButton);
    auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("grdItems"));
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_FALSE(button(dialog, "btnOK")->isEnabled());
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible()) << "Enter stores nothing without an item";
    offered = supply;
    QTest::mouseClick(button(dialog, "btnPropDef"), Qt::LeftButton);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(grid->currentRow(), 0)->text(), QStringLiteral("Горячекатаное"));
    EXPECT_TRUE(button(dialog, "btnOK")->isEnabled());
    seen = true;
    QTest::mouseClick(button(dialog, "btnOK"), Qt::LeftButton);
  });
  QTest::keyClick(panel_->bgProperties, Qt::Key_Insert);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(ownValues(material_, empty).empty());
  const std::vector<TPropValue*> stored = ownValues(material_, supply);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->Get_FormatType(), 5);
  ASSERT_TRUE(stored[0]->Get_enumItem());
  EXPECT_EQ(stored[0]->Get_enumItem()->Get_ItemValue(), QStringLiteral("Горячекатаное"));
}

// "Информация об источнике свойства" for exactly one inherited row and no
// own one; it names the group the value comes from.
TEST_F(Panel, SourceInformationIsForExactlyOneInheritedRow) {
  TPropDef* a = addDefinition(defs_, QStringLiteral("А наследуемое"), 0);
  TPropDef* b = addDefinition(defs_, QStringLiteral("Б собственное"), 0);
  TPropValue* inherited = put(group_, a, 1);
  TPropValue* own = put(material_, b, 2);
  showOn(material_);
  ASSERT_GE(rowOf(inherited), 0);
  ASSERT_GE(rowOf(own), 0);
  click(rowOf(inherited));
  EXPECT_TRUE(panel_->ActionInhInfo->isEnabled());
  EXPECT_FALSE(panel_->ActionUpdate->isEnabled());
  click(rowOf(own), Qt::ControlModifier);
  EXPECT_EQ(panel_->logic().selection().size(), 2u);
  EXPECT_FALSE(panel_->ActionInhInfo->isEnabled());
  // The navigator moves the current row.
  for (const auto& [name, row] : {std::pair{"btnLast", 1}, std::pair{"btnPrior", 0}, std::pair{"btnNext", 1},
                                  std::pair{"btnFirst", 0}}) {
    panel_->findChild<QAction*>(QString::fromLatin1(name))->trigger();
    EXPECT_EQ(panel_->bgProperties->currentRow(), row) << name;
  }
  click(rowOf(inherited));
  bo::BusinessObject* asked = nullptr;
  uikit::ScopedWindowEntry info(kShowInhInfo, [&](bo::BusinessObject* source) { asked = source; });
  QTest::keyClick(panel_->bgProperties, Qt::Key_F3);
  EXPECT_EQ(asked, group_);
  EXPECT_EQ(SourceKindCaption(group_), QStringLiteral("Группа"));
  EXPECT_EQ(SourceText(group_), QStringLiteral("Стали для испытаний"));
  EXPECT_EQ(SourceKindCaption(material_), QStringLiteral("Материал"));

  // The real window shows the two read-only fields.
  TfrmInhInfo window(group_);
  EXPECT_EQ(window.edKind->text(), QStringLiteral("Группа"));
  EXPECT_EQ(window.edObject->text(), QStringLiteral("Стали для испытаний"));
  EXPECT_TRUE(window.edObject->isReadOnly());
}

// "Унаследованные свойства" off lists only own values; a named filter hides
// definitions outside its groups, own values included.
TEST_F(Panel, TheRowFilterFollowsTheSwitchAndTheNamedFilter) {
  auto* other = sys().create<TPropDefGroup>();
  other->Set_Name(QStringLiteral("Прочие"));
  TPropDef* inGroup = addDefinition(defs_, QStringLiteral("В группе"), 0);
  TPropDef* outside = addDefinition(other, QStringLiteral("Вне группы"), 0);
  TPropDef* hidden = addDefinition(defs_, QStringLiteral("Системное"), 0, -1);
  TPropValue* inherited = put(group_, inGroup, 1);
  TPropValue* own = put(material_, outside, 2);
  TPropValue* ownInGroup = put(material_, hidden, 3);
  showOn(material_);
  EXPECT_GE(rowOf(inherited), 0);
  EXPECT_GE(rowOf(own), 0);
  panel_->ActionInherited->trigger();
  EXPECT_EQ(rowOf(inherited), -1);
  EXPECT_GE(rowOf(own), 0);
  panel_->ActionInherited->trigger();
  // The filter window makes the filter and returns its name.
  uikit::ScopedWindowEntry window(
      kShowPropDefFilter, [&](const catalogue::Session&, TPropDefFilters* filters) {
        EXPECT_TRUE(filters->Add(QStringLiteral("Механика"))->AddGroup(defs_->Get_ObjectID()));
        return QStringLiteral("Механика");
      });
  QTest::keyClick(panel_->bgProperties, Qt::Key_F, Qt::AltModifier);
  EXPECT_EQ(panel_->SelectedFilter(), QStringLiteral("Механика"));
  EXPECT_GE(rowOf(inherited), 0);
  EXPECT_EQ(rowOf(own), -1) << "an own value outside the filter is hidden too";
  (void)ownInGroup;
  panel_->SelectFilter(kAllPropertiesName);
  EXPECT_GE(rowOf(own), 0);
}

// A sortament instance whose link has technical conditions: values of the
// definitions its designation uses are never copied from the panel.
TEST_F(Panel, AnInstancesDesignationValuesAreNeverCopied) {
  TPropDef* designated = addDefinition(defs_, QStringLiteral("Диаметр в обозначении"), 0);
  TPropDef* free = addDefinition(defs_, QStringLiteral("Примечание к экземпляру"), 0);
  auto* sortament = sys().create<TSortament>();
  sortament->Set_Name(QStringLiteral("Круг испытательный"));
  sortament->Get_material().add(material_);
  TSortamentMaterial* link = catalogue::FindSortamentMaterial(material_, sortament);
  ASSERT_TRUE(link);
  auto* tu = sys().create<TGOST_TU>();
  tu->Set_Name(QStringLiteral("ТУ испытательные"));
  link->Set_gost_TU(tu);
  auto* pattern = sys().create<TDesignationPattern>();
  pattern->Set_gost_TU(tu);
  auto* field = sys().create<TFieldDef>();
  field->Set_designationPattern(pattern);
  field->Set_propDef(designated);
  auto* instance = sys().create<TSortamentEx>();
  instance->Set_sortamentMaterial(link);
  TPropValue* kept = put(instance, designated, 20);
  TPropValue* copied = put(instance, free, 1);
  showOn(instance);

  // The picker lists designation definitions (status 3) only when this
  // instance's pattern uses them; the instance enters as a variable.
  designated->Set_Status(3);
  TPropDef* foreign = addDefinition(defs_, QStringLiteral("Чужое обозначение"), 0, 3);
  QString condition;
  bo::ocl::Variables variables;
  bool hideEmpty = false;
  uikit::ScopedWindowEntry picker(kPickPropDef,
                                  [&](const catalogue::Session&, int operations, TPropDef*, const QString& c,
                                      const bo::ocl::Variables& v, bool hide) {
                                    EXPECT_EQ(operations, 19);
                                    condition = c;
                                    variables = v;
                                    hideEmpty = hide;
                                    return nullptr;
                                  });
  whenModal([&](QWidget* dialog) {
    QTest::mouseClick(button(dialog, "btnPropDef"), Qt::LeftButton);
    QTest::mouseClick(button(dialog, "btnCancel"), Qt::LeftButton);
  });
  QTest::keyClick(panel_->bgProperties, Qt::Key_Insert);
  EXPECT_TRUE(hideEmpty);
  ASSERT_TRUE(variables.find(QStringLiteral("varInstance")));
  EXPECT_FALSE(condition.contains(instance->Get_ObjectID()));
  const auto listed = [&](TPropDef* def) {
    return bo::ocl::evaluate(sys(), def, condition, &variables).value.toBool();
  };
  EXPECT_TRUE(listed(designated));
  EXPECT_FALSE(listed(foreign));
  EXPECT_TRUE(listed(free));
  click(rowOf(kept));
  EXPECT_TRUE(panel_->ActionDelete->isEnabled());
  EXPECT_FALSE(panel_->ActionCopy->isEnabled());
  click(rowOf(copied), Qt::ControlModifier);
  ASSERT_TRUE(panel_->ActionCopy->isEnabled());
  QTest::keySequence(panel_->bgProperties, QKeySequence(Qt::CTRL | Qt::Key_C));
  const auto onClipboard = catalogue::GetClipBoard().GetObjects(QStringLiteral("PropValue"));
  ASSERT_EQ(onClipboard.size(), 1u);
  EXPECT_EQ(onClipboard[0], copied);
}

// On a classification leaf the panel lists its prototype's values and
// edits nothing.
TEST_F(Panel, OnAClassificationLeafNothingIsEdited) {
  TPropDef* def = addDefinition(defs_, QStringLiteral("Число прототипа"), 0);
  TPropValue* value = put(material_, def, 4);
  catalogue::GetClipBoard().Add(value);
  auto* leaf = sys().create<TClassificationLeaf>();
  leaf->Set_protoType(material_);
  showOn(leaf);
  ASSERT_GE(rowOf(value), 0);
  click(rowOf(value));
  EXPECT_FALSE(panel_->logic().isOwn(value));
  for (QAction* a : {panel_->ActionNew, panel_->ActionUpdate, panel_->ActionDelete, panel_->ActionCopy,
                     panel_->ActionPaste})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  EXPECT_TRUE(panel_->ActionInhInfo->isEnabled());
  QTest::keyClick(panel_->bgProperties, Qt::Key_Delete);
  EXPECT_TRUE(ui.boxes().isEmpty());
  EXPECT_FALSE(value->isDeleted());
}

// A double click on the unit cell of a measured value binds the chosen unit
// to its entity, and every row of the entity is shown anew; on a value
// without one it opens the editor as any other cell.
TEST_F(Panel, ADoubleClickOnTheUnitCellRebindsTheEntitysUnit) {
  TMaterial* steel =
      first<TMaterial>("Material.allInstances->select(name=varName)", QStringLiteral("Сталь 45"));
  ASSERT_TRUE(steel);
  TPropDef* strength = byCode(QStringLiteral("SIGMA_B"));
  ASSERT_TRUE(strength && strength->Get_mEntityReference());
  const QString entity = strength->Get_mEntityReference()->Get_ObjectID();
  TPropDef* plain = addDefinition(defs_, QStringLiteral("Число без единицы"), 0);
  TPropValue* unmeasured = put(steel, plain, 3);
  showOn(steel);
  TPropValue* measured = nullptr;
  for (TPropValue* v : panel_->logic().rows())
    if (v->Get_properties()->Get_propDef() == strength) measured = v;
  ASSERT_TRUE(measured);
  QString entityAsked;
  uikit::ScopedWindowEntry popup(editors::kPopupUnitSelect,
                                 [&](QPoint, QTableView*, std::function<void(const QString&)> chosen,
                                     int column, std::function<QString(int)> entityOf) {
                                   EXPECT_EQ(column, 3);
                                   entityAsked = entityOf(panel_->bgProperties->currentRow());
                                   if (entityAsked.isEmpty()) return false;
                                   chosen(QStringLiteral("VUNIT-KGS-MM2"));
                                   return true;
                                 });
  QTableWidget* grid = panel_->bgProperties;
  const auto doubleClick = [&](TPropValue* v) {
    const QRect cell = grid->visualItemRect(grid->item(rowOf(v), 3));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    settle();
  };
  doubleClick(measured);
  EXPECT_EQ(entityAsked, entity);
  EXPECT_EQ(catalogue::ReadUnitBinding(core::GetConfigRegistry(), entity), QStringLiteral("VUNIT-KGS-MM2"));
  for (int row = 0; row < grid->rowCount(); ++row) {
    TPropValue* v = panel_->logic().rows()[size_t(row)];
    EXPECT_EQ(grid->item(row, 3)->text(), v->Get_MUnitDesignation()) << row;
  }
  bool editorOpened = false;
  whenModal([&](QWidget* dialog) {
    editorOpened = dialog->objectName() == QStringLiteral("frmPropValueEditor");
    QTest::mouseClick(button(dialog, "btnCancel"), Qt::LeftButton);
  });
  doubleClick(unmeasured);
  EXPECT_TRUE(entityAsked.isEmpty());
  EXPECT_TRUE(editorOpened);
}

// "Изменить..." in a values window on three selected rows: the edited value
// is replaced, the two others take the result, and three live values stand.
TEST_F(Panel, ChangingThreeSelectedRowsOfAValuesWindowLeavesThreeLiveValues) {
  TPropDef* def = addDefinition(defs_, QStringLiteral("Общее число"), 0);
  std::vector<TMaterial*> owners;
  for (int i = 0; i < 3; ++i) {
    auto* m = sys().create<TMaterial>();
    m->Set_Name(QStringLiteral("Сталь %1").arg(i));
    m->Set_partOf(group_);
    put(m, def, i + 1);
    owners.push_back(m);
  }
  TfrmPropDefProperties window(true, def, false);
  show(window);
  QTableView* grid = window.grid();
  ASSERT_EQ(grid->model()->rowCount(), 3);
  grid->setFocus(Qt::OtherFocusReason);
  grid->setCurrentIndex(grid->model()->index(0, 0));
  grid->selectAll();
  window.UpdateActions();
  ASSERT_TRUE(window.ActionChange->isEnabled());
  whenModal([&](QWidget* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("edNumberS"));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("42"));
    QTest::mouseClick(button(dialog, "btnOK"), Qt::LeftButton);
  });
  window.ActionChange->trigger();
  for (TMaterial* m : owners) {
    const std::vector<TPropValue*> live = ownValues(m, def);
    ASSERT_EQ(live.size(), 1u) << m->Get_Name().toStdString();
    EXPECT_DOUBLE_EQ(live[0]->Get_BU_Origin(), 42);
  }
  window.reject();
}

}  // namespace

namespace {

using ValueEditor = Panel;

// A new value of a definition and context the object has already: the
// question decides; No stores nothing, Yes changes the value in place.
TEST_F(ValueEditor, ANewValueWhereOneStandsAsksBeforeChangingIt) {
  TPropDef* def = addDefinition(defs_, QStringLiteral("Число"), 0);
  struct Case {
    const char* name;
    bool existing;
    int answer;  // 0: no box expected
    double stored;
  };
  const Case cases[] = {
      {"none there: stored without a question", false, 0, 9},
      {"own there, No: kept", true, uikit::AnswerNo, 5},
      {"own there, Yes: changed in place", true, uikit::AnswerYes, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (TPropValue* v : ownValues(material_, def)) v->Delete();
    TPropValue* before = c.existing ? put(material_, def, 5) : nullptr;
    ui.clear();
    if (c.answer) ui.answer(c.answer);
    PropValueEditorLogic logic(core::EditAdd, nullptr, material_);
    logic.setDefinition(def);
    logic.numbers.edits.numberS = QStringLiteral("9");
    EXPECT_TRUE(logic.ok({}, {}));
    ASSERT_EQ(ui.boxes().size(), c.answer ? 1 : 0);
    if (c.answer) {
      EXPECT_EQ(ui.boxes()[0].text,
                QStringLiteral("В данном контексте уже имеется это свойство\nИзменить ?"));
    }
    const std::vector<TPropValue*> own = ownValues(material_, def);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_DOUBLE_EQ(own[0]->Get_BU_Origin(), c.stored);
    if (before) {
      EXPECT_EQ(own[0], before);
    }
    EXPECT_EQ(logic.result(), c.answer == uikit::AnswerNo ? nullptr : own[0]);
  }
}

// A change replaces the edited value by the new record; text and yes/no
// store their kinds.
TEST_F(ValueEditor, AChangeReplacesTheValueAndEachPanelStoresItsKind) {
  TPropDef* text = addDefinition(defs_, QStringLiteral("Текст"), 2);
  TPropDef* flag = addDefinition(defs_, QStringLiteral("Флаг"), 3);
  catalogue::TPropValueRec rec;
  rec.ValueKind = 4;
  rec.ValueText = QStringLiteral("было");
  TPropValue* old = catalogue::SetPropertyValue(material_, text, QString(), rec);
  PropValueEditorLogic change(core::EditChange, old, nullptr);
  EXPECT_EQ(change.owner(), material_);
  EXPECT_EQ(change.panel(), kTextPanel);
  EXPECT_EQ(change.text(), QStringLiteral("было"));
  change.setText(QStringLiteral("стало"));
  ASSERT_TRUE(change.ok({}, {}));
  EXPECT_TRUE(old->isDeleted());
  ASSERT_TRUE(change.result());
  EXPECT_EQ(change.result()->Get_FormatType(), 4);
  EXPECT_EQ(change.result()->Get_TextValue(), QStringLiteral("стало"));

  PropValueEditorLogic add(core::EditAdd, nullptr, material_);
  add.setDefinition(flag);
  EXPECT_EQ(add.panel(), kBooleanPanel);
  add.setYes(false);
  ASSERT_TRUE(add.ok({}, {}));
  EXPECT_EQ(add.result()->Get_FormatType(), 6);
  EXPECT_DOUBLE_EQ(add.result()->Get_BU_Origin(), 0);

  // Information: OK only closes.
  PropValueEditorLogic info(core::EditInfo, add.result(), nullptr);
  EXPECT_TRUE(info.okEnabled());
  EXPECT_TRUE(info.ok({}, {}));
  EXPECT_EQ(info.result(), nullptr);
  EXPECT_FALSE(info.contextCheckEnabled());
}

// A change moved to a context where the object has another value of the
// definition asks first: No changes nothing, Yes replaces that value; a
// change that stays where it is asks nothing.
TEST_F(ValueEditor, AChangeMovedOntoAnotherValueAsksBeforeReplacingIt) {
  TPropDef* def = addDefinition(defs_, QStringLiteral("Переносимое"), 0);
  TContext* context = addContext();
  struct Case {
    const char* name;
    bool tick;                             // move the edited value to the context
    int answer;                            // 0: no box expected
    std::vector<double> plain, inContext;  // own values after OK
  };
  const Case cases[] = {
      {"stays: no question", false, 0, {9}, {7}},
      {"moved, No: both kept", true, uikit::AnswerNo, {5}, {7}},
      {"moved, Yes: the other replaced", true, uikit::AnswerYes, {}, {9}},
  };
  const auto numbers = [&](TContext* in) {
    std::vector<double> out;
    for (TPropValue* v : ownValues(material_, def))
      if (v->Get_context() == in) out.push_back(v->Get_BU_Origin());
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (TPropValue* v : ownValues(material_, def)) v->Delete();
    TPropValue* edited = put(material_, def, 5);
    put(material_, def, 7, context->Get_ObjectID());
    ui.clear();
    if (c.answer) ui.answer(c.answer);
    PropValueEditorLogic change(core::EditChange, edited, nullptr);
    change.tickContext(c.tick);
    if (c.tick) change.setContext(context);
    change.numbers.edits.numberS = QStringLiteral("9");
    EXPECT_TRUE(change.ok({}, {}));
    ASSERT_EQ(ui.boxes().size(), c.answer ? 1 : 0);
    if (c.answer) {
      EXPECT_EQ(ui.boxes()[0].text,
                QStringLiteral("В данном контексте уже имеется это свойство\nИзменить ?"));
    }
    EXPECT_EQ(numbers(nullptr), c.plain);
    EXPECT_EQ(numbers(context), c.inContext);
    EXPECT_EQ(change.result() == nullptr, c.answer == uikit::AnswerNo);
  }
}

// The reused editor goes when the program's event loop ends, as the other
// reused forms do, while the catalogue is still open.
TEST_F(ValueEditor, TheReusedEditorGoesWhenTheProgramQuits) {
  QPointer<QWidget> editor;
  whenModal([&](QWidget* dialog) {
    editor = dialog;
    QTest::mouseClick(button(dialog, "btnCancel"), Qt::LeftButton);
  });
  uikit::windowOpener().call(editors::kEditPropValue, core::EditAdd, nullptr, material_);
  ASSERT_TRUE(editor);
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  QCoreApplication::exec();
  EXPECT_FALSE(editor);
}

// The definition and context of the last stored value are offered for the
// next new value, and forgotten once deleted.
TEST_F(ValueEditor, TheLastDefinitionAndContextAreOfferedUntilDeleted) {
  TPropDef* def = addDefinition(defs_, QStringLiteral("Запомненное"), 0);
  TContext* context = addContext();
  PropValueEditorLogic first(core::EditAdd, nullptr, material_);
  first.setDefinition(def);
  first.tickContext(true);
  first.setContext(context);
  ASSERT_TRUE(first.ok({}, {}));
  EXPECT_EQ(first.result()->Get_context(), context);

  PropValueEditorLogic next(core::EditAdd, nullptr, group_);
  EXPECT_EQ(next.definition(), def);
  EXPECT_EQ(next.context(), context);
  EXPECT_TRUE(next.contextTicked());
  EXPECT_TRUE(next.okEnabled());

  first.result()->Delete();
  context->Delete();
  PropValueEditorLogic withoutContext(core::EditAdd, nullptr, group_);
  EXPECT_EQ(withoutContext.definition(), def);
  EXPECT_EQ(withoutContext.context(), nullptr);
  EXPECT_FALSE(withoutContext.contextTicked());
  def->Delete();
  PropValueEditorLogic forgotten(core::EditAdd, nullptr, group_);
  EXPECT_EQ(forgotten.definition(), nullptr);
  EXPECT_FALSE(forgotten.okEnabled());
}

// A change the catalogue cannot make (another program broke the contexts
// table under it) shows the error and keeps the edited value: Cancel then
// leaves it in memory and in the file.
TEST_F(Panel, AChangeThatFailsKeepsTheEditedValueForCancel) {
  TPropDef* def = addDefinition(defs_, QStringLiteral("Текстовое"), 2);
  TContext* context = addContext();
  catalogue::TPropValueRec rec;
  rec.ValueKind = 4;
  rec.ValueText = QStringLiteral("было");
  TPropValue* old = catalogue::SetPropertyValue(material_, def, QString(), rec);
  catalogue::UpdateDatabase();
  ASSERT_EQ(onFileCount(QStringLiteral("TEXTVALUE = 'было'")), 1);
  showOn(material_);
  click(rowOf(old));
  onFile(QStringLiteral("ALTER TABLE CONTEXT RENAME TO CONTEXT_AWAY"));
  uikit::ScopedWindowEntry contextPicker(kShowContextManager,
                                         [&](const catalogue::Session&, int, bo::BusinessObject*) {
                                           return static_cast<bo::BusinessObject*>(context);
                                         });
  bool stayed = false;
  whenModal([&](QWidget* dialog) {
    QTest::mouseClick(dialog->findChild<QCheckBox*>(QStringLiteral("cbContext")), Qt::LeftButton);
    QTest::mouseClick(button(dialog, "btnContext"), Qt::LeftButton);
    dialog->findChild<QLineEdit*>(QStringLiteral("edText"))->setText(QStringLiteral("стало"));
    QTest::mouseClick(button(dialog, "btnOK"), Qt::LeftButton);
    stayed = dialog->isVisible();
    onFile(QStringLiteral("ALTER TABLE CONTEXT_AWAY RENAME TO CONTEXT"));
    QTest::mouseClick(button(dialog, "btnCancel"), Qt::LeftButton);
  });
  QTest::keyClick(panel_->bgProperties, Qt::Key_F4);
  EXPECT_TRUE(stayed);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].flags & uikit::BoxIconError, uikit::BoxIconError);
  EXPECT_FALSE(old->isDeleted());
  EXPECT_EQ(old->Get_TextValue(), QStringLiteral("было"));
  EXPECT_EQ(old->Get_context(), nullptr);
  EXPECT_EQ(ownValues(material_, def), std::vector<TPropValue*>{old});
  catalogue::UpdateDatabase();
  EXPECT_EQ(onFileCount(QStringLiteral("TEXTVALUE = 'было'")), 1);
  EXPECT_EQ(onFileCount(QStringLiteral("TEXTVALUE = 'стало'")), 0);
}

// "Удалить" takes the selected own values off the object and the
// clipboard, and their property link when it holds no other value;
// "Вставить" says how many it added and replaced. Each is saved at once.
TEST_F(Panel, DeletingAndPastingValues) {
  TPropDef* a = addDefinition(defs_, QStringLiteral("А"), 0);
  TPropDef* b = addDefinition(defs_, QStringLiteral("Б"), 0);
  TPropValue* inherited = put(group_, a, 101);
  TPropValue* ownA = put(material_, a, 102);
  TPropValue* ownB = put(material_, b, 103);
  catalogue::UpdateDatabase();
  ASSERT_EQ(onFileCount(QStringLiteral("BU_ORIGIN IN (102, 103)")), 2);
  TProperties* linkB = ownB->Get_properties();
  catalogue::GetClipBoard().Add(ownB);
  showOn(material_);
  click(rowOf(ownA));
  click(rowOf(ownB), Qt::ControlModifier);
  ui.answer(uikit::AnswerYes);
  QTest::keyClick(panel_->bgProperties, Qt::Key_Delete);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Удалить ?"));
  EXPECT_TRUE(ownA->isDeleted());
  EXPECT_TRUE(ownB->isDeleted());
  EXPECT_TRUE(linkB->isDeleted());
  EXPECT_FALSE(inherited->isDeleted());
  EXPECT_EQ(catalogue::GetClipBoard().CountOf(QStringLiteral("PropValue")), 0);
  EXPECT_GE(rowOf(inherited), 0) << "the inherited value shows again";
  EXPECT_EQ(onFileCount(QStringLiteral("BU_ORIGIN IN (102, 103)")), 0);

  // The group's value pasted onto the material: one added.
  catalogue::GetClipBoard().Add(inherited);
  ui.clear();
  click(rowOf(inherited));
  ASSERT_TRUE(panel_->ActionPaste->isEnabled());
  QTest::keySequence(panel_->bgProperties, QKeySequence(Qt::CTRL | Qt::Key_V));
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Добавлено : 1\nЗаменено  : 0"));
  const std::vector<TPropValue*> pasted = ownValues(material_, a);
  ASSERT_EQ(pasted.size(), 1u);
  EXPECT_DOUBLE_EQ(pasted[0]->Get_BU_Origin(), 101);
  EXPECT_EQ(onFileCount(QStringLiteral("BU_ORIGIN = 101")), 2);
}

}  // namespace

namespace {

// With a real Orvando: a unit chosen in the unit list of a measured row is
// bound to its entity, and every row of that entity shows it, the own and
// the inherited one; a row of another entity keeps its unit.
// The panel on `object` in `host`, shown.
TfrmProperties* panelOn(QWidget& host, const catalogue::Session& session, bo::BusinessObject* object) {
  host.resize(760, 300);
  new QVBoxLayout(&host);
  auto* panel = static_cast<TfrmProperties*>(CreatePropertiesPanel(session, 11, &host));
  panel->SetObject(object);
  host.show();
  return panel;
}

namespace {

// Сталь 45 and a property definition of the shipped catalogue, by its code.
TMaterial* steel45() {
  return screens::first<TMaterial>(QStringLiteral("Material.allInstances->select(name='Сталь 45')"));
}
TPropDef* definitionCoded(const char* code) {
  return screens::first<TPropDef>(QStringLiteral("PropDef.allInstances->select(code='%1')").arg(code));
}
// A new property definition measured as a diameter (shown in мм).
TPropDef* lengthDefinition(bo::ObjectSystem& system) {
  auto* def = system.create<TPropDef>();
  def->Set_Name(QStringLiteral("Диаметр образца"));
  def->Set_Code(QStringLiteral("D_PROBE"));
  def->Set_PropType(0);
  def->Set_partOf(definitionCoded("SIGMA_B")->Get_partOf());
  auto* ref = system.create<TMEntityReference>();
  ref->Set_ObjectID(QStringLiteral("V530A359B91EE47608A0C4FDCEDBBFE23"));
  def->Set_mEntityReference(ref);
  return def;
}

}  // namespace

TEST(PanelUnits, AReboundUnitShowsInEveryRowOfItsEntity) {
  screens::ScreenCatalogue catalogue({.units = true, .firstRun = true});
  ASSERT_TRUE(catalogue.opened());
  TMaterial* steel = steel45();
  TPropDef* strength = definitionCoded("SIGMA_B");
  TPropDef* yield = definitionCoded("SIGMA_T");
  ASSERT_TRUE(steel && strength && yield);
  auto* contexts = catalogue.system().create<TContextGroup>();
  contexts->Set_Name(QStringLiteral("Состояние"));
  auto* annealed = catalogue.system().create<TContext>();
  annealed->Set_Name(QStringLiteral("Отожжённое"));
  annealed->Set_partOf(contexts);
  catalogue::TPropValueRec rec;
  rec.ValueKind = 1;
  rec.Nominal = rec.RangeMin = rec.RangeMax = 500;
  catalogue::SetPropertyValue(static_cast<TPropHavingObject*>(steel->Get_partOf()), strength,
                              annealed->Get_ObjectID(), rec);
  uikit::SetEditingMode(true);
  QWidget host;
  TfrmProperties* panel = panelOn(host, catalogue.session(), steel);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  QTableWidget* grid = panel->bgProperties;
  const auto unitsOf = [&](TPropDef* def) {
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row)
      if (panel->logic().rows()[size_t(row)]->Get_properties()->Get_propDef() == def)
        texts << grid->item(row, 3)->text();
    return texts;
  };
  ASSERT_EQ(unitsOf(strength), QStringList({"МПа", "МПа"}));
  ASSERT_EQ(unitsOf(yield), QStringList({"МПа"}));
  uikit::ScopedWindowEntry popup(
      editors::kPopupUnitSelect,
      [&](QPoint, QTableView*, std::function<void(const QString&)> chosen, int, std::function<QString(int)>) {
        chosen(QStringLiteral("V408F536C16C242D387BA0342D5DEEF33"));  // кгс/мм²
        return true;
      });
  int row = 0;
  while (panel->logic().rows()[size_t(row)]->Get_properties()->Get_propDef() != strength) ++row;
  const QRect cell = grid->visualItemRect(grid->item(row, 3));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(
      catalogue::ReadUnitBinding(core::GetConfigRegistry(), strength->Get_mEntityReference()->Get_ObjectID()),
      QStringLiteral("V408F536C16C242D387BA0342D5DEEF33"));
  EXPECT_EQ(unitsOf(strength), QStringList({"кгс/мм²", "кгс/мм²"}));
  EXPECT_EQ(unitsOf(yield), QStringList({"МПа"}));
  uikit::SetEditingMode(false);
}

}  // namespace

namespace {

// A number in МПа whose value in the basic unit overflows is refused as a
// text that is no number is: the mark with its Russian tip, OK disabled,
// Enter stores nothing; what converts is stored.
TEST(ValueEditorUnits, ANumberWithoutAFiniteBasicValueIsRefusedWithAMarkAndATip) {
  screens::ScreenCatalogue catalogue({.units = true, .firstRun = true});
  ASSERT_TRUE(catalogue.opened());
  uikit::SetEditingMode(true);
  catalogue::BeginTransaction();
  TMaterial* steel = steel45();
  TPropDef* strength = definitionCoded("SIGMA_B");
  ASSERT_TRUE(steel && strength);
  catalogue::TPropValueRec rec;
  rec.ValueKind = 1;
  rec.Nominal = rec.RangeMin = rec.RangeMax = 500;
  TPropValue* value = catalogue::SetPropertyValue(steel, strength, {}, rec);
  ASSERT_DOUBLE_EQ(value->Get_BU_Origin(), 500e6);
  struct Case {
    const char* typed;
    const char* tip;  // empty: taken
  };
  const Case cases[] = {
      {"1e305", "Число не переводится в основную единицу измерения"},
      {"1e400", "Неверное число"},
      {"-1e305", "Число не переводится в основную единицу измерения"},
      {"1e300", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TfrmPropValueEditor editor(catalogue::ProgramContext());
    editor.start(std::make_unique<PropValueEditorLogic>(core::EditChange, value, nullptr));
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QApplication::setActiveWindow(&editor);
    ASSERT_FALSE(editor.MUCB->ItemUnitID(editor.MUCB->currentIndex()).isEmpty()) << "a unit is bound";
    QLineEdit* edit = editor.edNumberS;
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    const bool refused = *c.tip != 0;
    EXPECT_EQ(editor.imageError->isVisible(), refused);
    EXPECT_EQ(editor.btnOK->isEnabled(), !refused);
    if (refused) {
      EXPECT_EQ(editor.imageError->toolTip(), QString::fromUtf8(c.tip));
    }
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.isVisible(), refused);
    if (refused) {
      EXPECT_DOUBLE_EQ(value->Get_BU_Origin(), 500e6);
      editor.reject();
    } else {
      ASSERT_TRUE(editor.logic().result());
      value = editor.logic().result();
      EXPECT_DOUBLE_EQ(value->Get_BU_Origin(), 1e306);
    }
  }
  // Below the window the same number is refused, never stored as none.
  rec.Nominal = rec.RangeMin = rec.RangeMax = 1e305;
  EXPECT_THROW(catalogue::SetPropertyValue(steel, strength, {}, rec), veltrano::Error);
  EXPECT_DOUBLE_EQ(value->Get_BU_Origin(), 1e306);
  catalogue::GetUndoManager()->RollbackTransaction();
  uikit::SetEditingMode(false);
}

// A stored value without a number shows a mark and a Russian tip in the panel, never "NAN".
TEST(ValueEditorUnits, APanelRowWhoseNumberCannotBeShownHasAMarkAndATip) {
  screens::ScreenCatalogue catalogue({.units = true, .firstRun = true});
  ASSERT_TRUE(catalogue.opened());
  uikit::SetEditingMode(true);
  catalogue::BeginTransaction();
  TMaterial* steel = steel45();
  TPropDef* strength = definitionCoded("SIGMA_B");
  TPropDef* yield = definitionCoded("SIGMA_T");
  ASSERT_TRUE(steel && strength && yield);
  catalogue::TPropValueRec rec;
  rec.ValueKind = 1;
  rec.Factor = 1.0;
  rec.Nominal = rec.RangeMin = rec.RangeMax = 5e8;
  TPropValue* shown = catalogue::SetPropertyValue(steel, strength, {}, rec);
  // As a value stored with NULL numbers reads back.
  TPropValue* none = catalogue::SetPropertyValue(steel, yield, {}, rec);
  none->Set_BU_Origin(std::numeric_limits<double>::quiet_NaN());
  none->Set_BU_Min(std::numeric_limits<double>::quiet_NaN());
  none->Set_BU_Max(std::numeric_limits<double>::quiet_NaN());
  QWidget host;
  TfrmProperties* panel = panelOn(host, catalogue.session(), steel);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  QTableWidget* grid = panel->bgProperties;
  int checked = 0;
  for (int row = 0; row < grid->rowCount(); ++row) {
    TPropValue* v = panel->logic().rows()[size_t(row)];
    for (int column = 0; column < grid->columnCount(); ++column)
      EXPECT_FALSE(grid->item(row, column)->text().contains(QStringLiteral("NAN"))) << row;
    if (v != none && v != shown) continue;
    ++checked;
    QTableWidgetItem* cell = grid->item(row, 2);
    EXPECT_EQ(cell->icon().isNull(), v == shown);
    EXPECT_EQ(cell->toolTip(), v == none ? QStringLiteral("Число значения не записано") : QString());
    EXPECT_EQ(cell->text(), v == none ? QString() : QStringLiteral("500"));
  }
  EXPECT_EQ(checked, 2);
  panel->SetObject(nullptr);
  catalogue::GetUndoManager()->RollbackTransaction();
  uikit::SetEditingMode(false);
}

namespace {

constexpr const char* kMicrometre = "V051E30949FF84CE496F45773AE0CA3CE";

// The tip the user reads resting the mouse on a cell of `grid`.
QString restOn(QAbstractItemView* grid, const QModelIndex& cell) {
  grid->scrollTo(cell);
  const QPoint at = grid->visualRect(cell).center();
  QHelpEvent rest(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(grid->viewport(), &rest);
  const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
  QToolTip::hideText();
  return tip;
}

}  // namespace

// A value whose numbers were stored as NULL, and one whose number has no
// value in the unit its entity is shown in, read in the values window of
// their definition and of their context as a mark with a Russian tip,
// never "NAN"; a value beside them shows its number.
TEST(ValueEditorUnits, TheValuesWindowsShowAMarkAndATipWhereANumberCannotBeShown) {
  screens::ScreenCatalogue catalogue({.units = true, .firstRun = true});
  ASSERT_TRUE(catalogue.opened());
  const uikit::AnsweringUiService& ui = catalogue.boxes();
  catalogue::BeginTransaction();
  TMaterial* steel = steel45();
  TPropDef* strength = definitionCoded("SIGMA_B");
  TPropDef* yield = definitionCoded("SIGMA_T");
  ASSERT_TRUE(steel && strength && yield);
  TPropDef* diameter = lengthDefinition(catalogue.system());
  auto* contexts = catalogue.system().create<TContextGroup>();
  contexts->Set_Name(QStringLiteral("Состояние"));
  auto* annealed = catalogue.system().create<TContext>();
  annealed->Set_Name(QStringLiteral("Отожжённое"));
  annealed->Set_partOf(contexts);
  const auto put = [&](TPropDef* def, double number) {
    catalogue::TPropValueRec rec;
    rec.ValueKind = 1;
    rec.Factor = 1.0;
    rec.Nominal = rec.RangeMin = rec.RangeMax = number;
    return catalogue::SetPropertyValue(steel, def, annealed->Get_ObjectID(), rec);
  };
  TPropValue* shown = put(strength, 5e8);  // basic numbers: Па
  // As a value stored with NULL numbers is held in the session that stored it.
  TPropValue* none = put(yield, 300);
  for (auto set : {&TPropValue::Set_BU_Origin, &TPropValue::Set_BU_Min, &TPropValue::Set_BU_Max})
    (none->*set)(std::numeric_limits<double>::quiet_NaN());
  // 1e304 m has none in micrometres.
  TPropValue* overflow = put(diameter, 1e304);
  catalogue::BindEntityUnit(diameter->Get_mEntityReference()->Get_ObjectID(),
                            QString::fromLatin1(kMicrometre));

  struct Row {
    TPropValue* value;
    QString text, tip;
  };
  const Row rows[] = {
      {shown, QStringLiteral("500"), QString()},
      {none, QString(), QStringLiteral("Число значения не записано")},
      {overflow, QString(), QStringLiteral("Число не переводится в единицу измерения «мкм»")},
  };
  struct Window {
    const char* name;
    std::function<std::unique_ptr<TfrmValuesWindow>(TPropValue*)> open;
  };
  const Window windows[] = {
      {"of the definition",
       [](TPropValue* v) {
         return std::make_unique<TfrmPropDefProperties>(false, v->Get_properties()->Get_propDef(), false);
       }},
      {"of the context",
       [&](TPropValue*) { return std::make_unique<TfrmContextProperties>(false, annealed); }},
  };
  for (const Window& w : windows) {
    for (const Row& r : rows) {
      SCOPED_TRACE(w.name + (" " + r.tip.toStdString()));
      std::unique_ptr<TfrmValuesWindow> window = w.open(r.value);
      window->resize(800, 400);
      window->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
      QTableView* grid = window->grid();
      const QAbstractItemModel* model = grid->model();
      int valueColumn = -1;
      for (int col = 0; col < model->columnCount(); ++col)
        if (model->headerData(col, Qt::Horizontal).toString() == QStringLiteral("Значение"))
          valueColumn = col;
      ASSERT_GE(valueColumn, 0);
      int found = 0;
      for (int row = 0; row < model->rowCount(); ++row) {
        for (int col = 0; col < model->columnCount(); ++col)
          EXPECT_FALSE(model->index(row, col).data().toString().contains(QStringLiteral("NAN"))) << row;
        const QModelIndex cell = model->index(row, valueColumn);
        if (cell.data(boviews::TBoldListModel::ObjectRole).value<void*>() != r.value) continue;
        ++found;
        EXPECT_EQ(cell.data().toString(), r.text);
        EXPECT_EQ(cell.data(Qt::DecorationRole).value<QIcon>().isNull(), r.tip.isEmpty());
        EXPECT_EQ(restOn(grid, cell), r.tip.isEmpty() ? r.text : r.tip);
      }
      EXPECT_EQ(found, 1);
      QTest::mouseClick(window->exitButton(), Qt::LeftButton);
    }
  }
  EXPECT_TRUE(ui.boxes().isEmpty());
  catalogue::GetUndoManager()->RollbackTransaction();
}

// A unit chosen in the value editor's unit box in which the numbers shown
// have no finite value is refused with the mark and a Russian tip, no box:
// the numbers and the unit stay, and OK stores them as they were typed; a
// unit they do convert into is taken.
TEST(ValueEditorUnits, AUnitTheNumbersDoNotConvertIntoIsRefusedWithAMarkAndATip) {
  screens::ScreenCatalogue catalogue({.units = true, .firstRun = true});
  ASSERT_TRUE(catalogue.opened());
  const uikit::AnsweringUiService& ui = catalogue.boxes();
  uikit::SetEditingMode(true);
  catalogue::BeginTransaction();
  TMaterial* steel = steel45();
  ASSERT_TRUE(steel);
  TPropDef* diameter = lengthDefinition(catalogue.system());
  catalogue::TPropValueRec rec;
  rec.ValueKind = 1;
  rec.Nominal = rec.RangeMin = rec.RangeMax = 20;
  TPropValue* value = catalogue::SetPropertyValue(steel, diameter, {}, rec);
  struct Case {
    const char* typed;  // in мм
    const char* unit;
    const char* shown;  // after the choice; empty: refused, as typed
  };
  const Case cases[] = {
      {"1e307", "мкм", ""},
      {"1e307", "м", "1E+0304"},
      {"25", "мкм", "25000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " " + c.unit);
    TfrmPropValueEditor editor(catalogue::ProgramContext());
    editor.start(std::make_unique<PropValueEditorLogic>(core::EditChange, value, nullptr));
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QApplication::setActiveWindow(&editor);
    editors::TMUnitComboBox* units = editor.MUCB;
    ASSERT_EQ(units->currentText(), QStringLiteral("мм"));
    QLineEdit* edit = editor.edNumberS;
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    ASSERT_FALSE(editor.imageError->isVisible());
    // The unit picked from the box's list by the mouse.
    ASSERT_TRUE(testkit::pickFromList(units, units->findText(QString::fromUtf8(c.unit))));
    const bool refused = *c.shown == 0;
    EXPECT_EQ(units->currentText(), refused ? QStringLiteral("мм") : QString::fromUtf8(c.unit));
    EXPECT_EQ(edit->text(), refused ? QString::fromLatin1(c.typed) : QString::fromUtf8(c.shown))
        << edit->text().toStdString();
    EXPECT_EQ(editor.imageError->isVisible(), refused);
    EXPECT_EQ(editor.imageError->toolTip(),
              refused ? QStringLiteral("Число не переводится в выбранную единицу измерения") : QString());
    EXPECT_TRUE(editor.btnOK->isEnabled());
    EXPECT_TRUE(ui.boxes().isEmpty());
    if (refused) {
      // The next key clears the mark.
      QTest::keyClick(edit, Qt::Key_End);
      QTest::keyClick(edit, Qt::Key_Backspace);
      QTest::keyClicks(edit, QStringLiteral("6"));
      EXPECT_FALSE(editor.imageError->isVisible());
    }
    QTest::mouseClick(editor.btnOK, Qt::LeftButton);
    ASSERT_TRUE(editor.logic().result());
    value = static_cast<TPropValue*>(editor.logic().result());
    EXPECT_DOUBLE_EQ(value->Get_BU_Origin(),
                     refused ? 1e303 : (std::string(c.typed) == "25" ? 0.025 : 1e304));
  }
  catalogue::GetUndoManager()->RollbackTransaction();
  uikit::SetEditingMode(false);
}

}  // namespace

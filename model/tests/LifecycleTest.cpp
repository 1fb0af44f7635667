// Creation defaults, identity members and the deletion steps of the hooks.
#include <QObject>
#include <QPointer>
#include <QRegularExpression>

#include "model/Identity.h"
#include "model/testing/CatalogueTest.h"

namespace {

// Accepts "V" followed by 32 upper-case hexadecimal digits, 33 characters in all; lower-case
// digits fail. The pattern is static so that it is built once.
bool isObjectID(const QString& s) {
  static const QRegularExpression re(QStringLiteral("^V[0-9A-F]{32}$"));
  return re.match(s).hasMatch();
}

// Records which service each deletion or creation step called.
struct Calls {
  // One list takes the entries of all services, so a comparison with it checks the order of the
  // steps as well as their presence.
  QStringList log;
  // The listeners keep a pointer to this object, so it must stay in place while objects can still
  // be deleted. The first two entries serve many classes and therefore log the class name; each
  // unmark entry belongs to one class and logs a fixed text.
  void install() {
    auto& s = model::modelServices();
    s.objectDeleted.add([this](TBusinessClassesRoot* o) { log << "clipboard " + o->Get_ClassID(); });
    s.removeAllCategories.add([this](TCategoryObject* o) { log << "categories " + o->Get_ClassID(); });
    s.unmarkMaterialApplicable.add([this](TMaterial*) { log << "unmark Material"; });
    s.unmarkProcessingApplicable.add([this](TProcessing*) { log << "unmark Processing"; });
    s.unmarkShapeApplicable.add([this](TShape*) { log << "unmark Shape"; });
    s.unmarkSortamentApplicable.add([this](TSortament*) { log << "unmark Sortament"; });
    s.unmarkSortamentExApplicable.add([this](TSortamentEx*) { log << "unmark SortamentEx"; });
    s.unmarkSortamentMaterialApplicable.add(
        [this](TSortamentMaterial*) { log << "unmark SortamentMaterial"; });
  }
};

// A descriptor whose caption and enabled flag a test can choose, the other answers being fixed.
// Its address is stored as an integer in an object's Tag, which owns nothing, so the descriptor
// has to outlive each read of the CategoryClass members.
struct Descriptor : model::CategoryClassDescriptor {
  QString name;
  bool flag = false;
  explicit Descriptor(QString n) : name(std::move(n)) {}
  QString caption() const override { return name; }
  bool canAssign() const override { return true; }
  bool visible() const override { return true; }
  bool isGroup() const override { return false; }
  bool enabled() const override { return flag; }
};

}  // namespace

using ModelLifecycle = cattest::CatalogueTest;

TEST_F(ModelLifecycle, NewMaterialDefaults) {
  auto* m = make<TMaterial>();
  // One letter for each of 32 positions, all "N" in a new object.
  EXPECT_EQ(m->Get_Category(), QString(32, 'N'));
  EXPECT_EQ(m->Get_VersionID(), "v1.2");
  EXPECT_TRUE(m->Get_Name().isEmpty());
  EXPECT_TRUE(m->Get_Description().isEmpty());
  EXPECT_EQ(m->Get_ObjectID().size(), 33);
  EXPECT_TRUE(isObjectID(m->Get_ObjectID())) << m->Get_ObjectID().toStdString();
  // The second material is made only for this comparison: two new objects must not share an
  // identifier.
  EXPECT_NE(m->Get_ObjectID(), make<TMaterial>()->Get_ObjectID());
  // The defaults set during creation must not leave the object marked as changed.
  EXPECT_EQ(m->DirtyStatus, 0);
  EXPECT_EQ(m->Tag, 0);  // no descriptor service: nothing in Tag
  EXPECT_TRUE(isObjectID(model::NewObjectID()));
}

TEST_F(ModelLifecycle, CreationDefaultsPerClass) {
  auto* ex = make<TSortamentEx>();
  EXPECT_EQ(ex->Get_HashCode(), "NOTHASHCODE");
  EXPECT_EQ(ex->Get_Status(), 0);
  EXPECT_EQ(ex->Get_Code(), "");
  EXPECT_EQ(ex->Get_VersionID(), "v1.2");

  auto* pd = make<TPropDef>();
  EXPECT_EQ(pd->Get_PropType(), 0);
  EXPECT_EQ(pd->Get_Status(), 1);
  EXPECT_EQ(pd->Get_Options(), 0);
  auto* sd = make<TDefinedSizeDef>();
  EXPECT_EQ(sd->Get_PropType(), 0);
  EXPECT_EQ(sd->Get_Status(), 1);
  // The group starts at Status 0 while the two definitions above start at 1, so the default can't
  // be moved to a class they share.
  EXPECT_EQ(make<TPropDefGroup>()->Get_Status(), 0);

  auto* v = make<TPropValue>();
  EXPECT_EQ(v->Get_FormatType(), 1);
  EXPECT_EQ(v->Get_BU_Origin(), 0.0);
  EXPECT_EQ(v->Get_BU_Min(), 0.0);
  EXPECT_EQ(v->Get_BU_Max(), 0.0);
  EXPECT_EQ(make<TDefinedSizeValue>()->Get_FormatType(), 1);

  auto* f = make<TFieldDef>();
  // A field made by itself gets Alignment 1; the one made along with new technical conditions gets
  // 0, as the template test below checks.
  EXPECT_EQ(f->Get_Alignment(), 1);
  EXPECT_EQ(f->Get_FieldType(), 3);
  EXPECT_EQ(f->Get_Status(), 0);
  EXPECT_EQ(f->Get_GroupIndex(), 0);
  EXPECT_EQ(f->Get_Expression(), "");

  auto* node = make<TClassificationNode>();
  EXPECT_EQ(node->Get_Status(), -1);
  EXPECT_EQ(node->Get_CntWithPrototype(), 0);
  EXPECT_EQ(node->Get_CntWithOutPrototype(), 0);

  // Transient classes take the same creation chain.
  auto* unit = make<TMUnit>();
  EXPECT_TRUE(isObjectID(unit->Get_ObjectID()));
}

// Creating one object here yields three: the conditions, their designation pattern and the
// pattern's single field. Both counts are taken over all objects, so they would also reveal a
// second pattern or field that is linked to nothing.
TEST_F(ModelLifecycle, NewTechnicalConditionsComeWithATemplateOfOneField) {
  auto* tu = make<TGOST_TU>();
  TDesignationPattern* p = tu->Get_designationPattern();
  ASSERT_TRUE(p);
  // Checks the link from the pattern's end too, as both ends must name each other.
  EXPECT_EQ(p->Get_gost_TU(), tu);
  EXPECT_EQ(count("DesignationPattern"), 1);
  EXPECT_EQ(count("FieldDef"), 1);
  ASSERT_EQ(p->Get_fieldDef().Count(), 1);
  TFieldDef* f = p->Get_fieldDef().GetItem(0);
  EXPECT_EQ(f->Get_FieldType(), 3);
  EXPECT_EQ(f->Get_Alignment(), 0);
  EXPECT_EQ(f->Get_Status(), 0);
  EXPECT_EQ(f->Get_GroupIndex(), 0);
  EXPECT_EQ(f->Get_Expression(), QString::fromUtf8("Не настроен шаблон обозначения !"));
  EXPECT_EQ(f->Get_basedOn(), nullptr);
  EXPECT_EQ(f->Get_designationPattern(), p);
}

// The category object's step runs after the root's and before the
// identified object's: the descriptor is chosen while ObjectID still holds
// its initial value.
TEST_F(ModelLifecycle, CreationHooksRunFromTheRootDown) {
  Descriptor d("materials");
  QStringList seen;
  model::modelServices().assignCategoryClass.add([&](TCategoryObject* o) {
    // The cast down is valid because the only object made while this listener is installed is a
    // material, which has an ObjectID. A listener that may meet other category objects needs a
    // checked cast.
    seen << o->Get_Category() + "/" + static_cast<TIDAbleObject*>(o)->Get_ObjectID();
    o->Tag = reinterpret_cast<qintptr>(&d);
  });
  auto* m = make<TMaterial>();
  ASSERT_EQ(seen.size(), 1);
  // "ID" is the initial text. If the identifier were made before the descriptor is chosen, a "V"
  // with 32 digits would stand here instead.
  EXPECT_EQ(seen[0], QString(32, 'N') + "/ID");
  EXPECT_EQ(m->Tag, reinterpret_cast<qintptr>(&d));
}

TEST_F(ModelLifecycle, CategoryClassMembersReadTheDescriptor) {
  Descriptor materials("materials"), other("default");
  model::modelServices().assignCategoryClass.add([&](TCategoryObject* o) {
    // Materials get one descriptor and every other category object the second, so the shape below
    // answers "default".
    o->Tag = reinterpret_cast<qintptr>(dynamic_cast<TMaterial*>(o) ? &materials : &other);
  });
  auto* m = make<TMaterial>();
  auto* s = make<TShape>();
  EXPECT_EQ(m->Get_CategoryClassName(), "materials");
  EXPECT_EQ(s->Get_CategoryClassName(), "default");
  EXPECT_TRUE(m->Get_CategoryClassCanAssign());
  EXPECT_TRUE(m->Get_CategoryClassVisible());
  EXPECT_FALSE(m->Get_CategoryClassIsGroup());
  EXPECT_FALSE(m->Get_CategoryClassEnabled());
  // A changed flag shows only after the change signal is written.
  materials.flag = true;
  // The first read's answer is kept, so the flag changed in the descriptor, a plain C++ field,
  // goes unnoticed.
  EXPECT_FALSE(m->Get_CategoryClassEnabled());
  // Writes the opposite of the current value, so that the member really changes; here false
  // becomes true, and the kept answers are read anew.
  m->Set_CategoryClassEvent(!m->Get_CategoryClassEvent());
  EXPECT_TRUE(m->Get_CategoryClassEnabled());
  EXPECT_TRUE(m->Get_CategoryClassEvent());
  // Writing the enabled member itself stores nothing.
  m->Set_CategoryClassEnabled(false);
  EXPECT_TRUE(m->Get_CategoryClassEnabled());
}

TEST_F(ModelLifecycle, BoldIDIsNegativeBeforeSavingAndTheDatabaseNumberAfter) {
  auto* a = make<TMaterial>();
  auto* b = make<TShape>();
  // The temporary number is given out by this read and not by creation. That is why b, read
  // second, gets the next lower one: if a has -5, b has -6.
  const int first = a->Get_BoldID();
  EXPECT_LT(first, 0);
  EXPECT_EQ(b->Get_BoldID(), first - 1);  // in the order of first reading
  EXPECT_EQ(a->Get_BoldID(), first);      // kept
  // These three calls stand in for a save: the object gets its database number, is marked clean
  // and completes its update. Only then is 4711 expected in place of the temporary number.
  sys->assignDatabaseId(a, 4711);
  sys->markClean(a);
  a->CompleteUpdate();
  EXPECT_EQ(a->Get_BoldID(), 4711);
}

// Each call uses up a number, so only the sign and the step are checked: after -7 comes -8. A
// fixed first value would depend on what ran before in the same process.
TEST_F(ModelLifecycle, NextTemporaryNumbersCountDown) {
  const int n = model::NextTemporaryBoldID();
  EXPECT_LT(n, 0);
  EXPECT_EQ(model::NextTemporaryBoldID(), n - 1);
}

TEST_F(ModelLifecycle, CodificationObjectIDsAreMadeOnFirstReadAndKept) {
  auto* t = make<TCodificationTopic>();
  auto* item = make<TCodificationAttributeItem>();
  // The first read makes the identifier, and the second must return the same text rather than make
  // another.
  const QString id = t->Get_ObjectID();
  EXPECT_TRUE(isObjectID(id)) << id.toStdString();
  EXPECT_EQ(t->Get_ObjectID(), id);
  EXPECT_TRUE(isObjectID(item->Get_ObjectID()));
  EXPECT_NE(item->Get_ObjectID(), id);
  // Settable, held in memory.
  t->Set_ObjectID(QStringLiteral("Vgiven"));
  EXPECT_EQ(t->Get_ObjectID(), "Vgiven");
}

TEST_F(ModelLifecycle, ClassificationObjectIDIsTheExternalKey) {
  auto* node = make<TClassificationNode>();
  node->Set_ExtKey(QStringLiteral("12.3"));
  EXPECT_EQ(node->Get_ObjectID(), "EK_12.3");
  // A leaf without an external key yields the bare prefix "EK_", so these identifiers are distinct
  // only as far as the keys are.
  EXPECT_EQ(make<TClassificationLeaf>()->Get_ObjectID(), "EK_");
}

TEST_F(ModelLifecycle, InMemoryFlagsKeepWhatIsWritten) {
  auto* user = make<TAdmUser>();
  EXPECT_FALSE(user->Get_Active());
  user->Set_Active(true);
  EXPECT_TRUE(user->Get_Active());
  auto* item = make<TCodificationTemplateItem>();
  item->Set_TagDerived(7);
  EXPECT_EQ(item->Get_TagDerived(), 7);
  item->Set_InUse(true);
  EXPECT_TRUE(item->Get_InUse());
  auto* cat = make<TAdmCategory>();
  cat->Set_Enabled(true);
  EXPECT_TRUE(cat->Get_Enabled());
}

TEST_F(ModelLifecycle, DeletionStepsPerClass) {
  Calls calls;
  calls.install();
  struct Case {
    const char* cls;
    // The general step comes first in each row, then the step of the class. In these rows a class
    // has either an unmark step or the removal of categories, never both, and Version has neither.
    QStringList expected;
  } cases[] = {
      {"Material", {"clipboard Material", "unmark Material"}},
      {"Processing", {"clipboard Processing", "unmark Processing"}},
      {"Shape", {"clipboard Shape", "unmark Shape"}},
      {"Sortament", {"clipboard Sortament", "unmark Sortament"}},
      {"SortamentEx", {"clipboard SortamentEx", "unmark SortamentEx"}},
      {"SortamentMaterial", {"clipboard SortamentMaterial", "unmark SortamentMaterial"}},
      {"MaterialGroup", {"clipboard MaterialGroup", "categories MaterialGroup"}},
      {"GOST_Mat", {"clipboard GOST_Mat", "categories GOST_Mat"}},
      {"Version", {"clipboard Version"}},
  };
  for (const Case& c : cases) {
    bo::BusinessObject* o = sys->create(QString::fromLatin1(c.cls));
    // Cleared after creation so that the list holds only what Delete() logs.
    calls.log.clear();
    o->Delete();
    EXPECT_EQ(calls.log, c.expected) << c.cls;
    // The object can still be asked after Delete(), which marks it as deleted.
    EXPECT_TRUE(o->isDeleted());
  }
}

TEST_F(ModelLifecycle, DeletingAMaterialWithoutObjectIDRunsNoApplicabilityRoutine) {
  Calls calls;
  calls.install();
  auto* m = make<TMaterial>();
  // With no identifier the unmark step is skipped, while the general deletion step still runs.
  m->Set_ObjectID(QString());
  m->Delete();
  EXPECT_EQ(calls.log, QStringList{"clipboard Material"});
}

TEST_F(ModelLifecycle, DeletingACategoryClearsItsLetterInEveryAssignedObject) {
  auto* cat = make<TAdmCategory>();
  // Code is a position counted from 1: with 3, the third letter of "AATA" goes back to "N", giving
  // "AANA". The other 31 letters must stay.
  cat->Set_Code(3);
  auto* a = make<TMaterial>();
  auto* b = make<TSortamentEx>();
  // Carries the same letters but is never assigned to the category, so it shows that the deletion
  // follows the links and does not search by letter.
  auto* untouched = make<TMaterial>();
  for (auto* o : {static_cast<TCategoryObject*>(a), static_cast<TCategoryObject*>(b),
                  static_cast<TCategoryObject*>(untouched)})
    o->Set_Category(QStringLiteral("AATA") + QString(28, 'N'));
  cat->Get_cObject().Add(a);
  cat->Get_cObject().Add(b);
  cat->Delete();
  EXPECT_EQ(a->Get_Category(), QStringLiteral("AANA") + QString(28, 'N'));
  EXPECT_EQ(b->Get_Category(), QStringLiteral("AANA") + QString(28, 'N'));
  EXPECT_EQ(untouched->Get_Category(), QStringLiteral("AATA") + QString(28, 'N'));
  // The link objects must vanish with the category they belonged to.
  EXPECT_EQ(count("Categories"), 0);
}

// The cascade roles listed in the model census do not include this one, so the properties are
// removed by the leaf's own deletion step and not by the general cascade.
TEST_F(ModelLifecycle, DeletingALeafDeletesItsExternalProperties) {
  auto* leaf = make<TClassificationLeaf>();
  for (int i = 0; i < 3; ++i) leaf->Get_externalProp().Add(make<TExternalProp>());
  EXPECT_EQ(count("ExternalProp"), 3);
  leaf->Delete();
  EXPECT_EQ(count("ExternalProp"), 0);
}

TEST_F(ModelLifecycle, DeletingATemplateItemFreesTheObjectInItsTag) {
  auto* item = make<TCodificationTemplateItem>();
  // A QPointer turns null when its object is destroyed, which makes the release visible. The
  // object must come from new, because the deletion step deletes it.
  QPointer<QObject> form = new QObject;
  item->Tag = reinterpret_cast<qintptr>(form.data());
  item->Delete();
  EXPECT_TRUE(form.isNull());
  // Tag is reset as well, so no address of a destroyed object remains in it.
  EXPECT_EQ(item->Tag, 0);
}

// A second listener of an entry is called too, in the order added, and a
// removed one no more.
TEST_F(ModelLifecycle, ServiceEntriesKeepEveryListener) {
  QStringList log;
  auto& deleted = model::modelServices().objectDeleted;
  // add() returns the number by which this one listener can be removed later.
  const int first = deleted.add([&](TBusinessClassesRoot*) { log << "first"; });
  deleted.add([&](TBusinessClassesRoot*) { log << "second"; });
  make<TShape>()->Delete();
  EXPECT_EQ(log, QStringList({"first", "second"}));
  deleted.remove(first);
  log.clear();
  // A new shape is needed because the first one is already deleted; only the remaining listener
  // may answer.
  make<TShape>()->Delete();
  EXPECT_EQ(log, QStringList({"second"}));
}

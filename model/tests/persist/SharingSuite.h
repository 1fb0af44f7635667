#pragma once
// Two programs on one catalogue: each test holds two object systems with
// their own connections, as two running programs would.
#include <QElapsedTimer>
#include <QFile>

#include "model/tests/persist/PersistSuite.h"

namespace persisttest {

// A catalogue saved by one program, then read in full by two others.
class SharingSuite : public PersistSuite {
 protected:
  void SetUp() override {
    PersistSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    {
      Session w(db_);
      w.mapper.open();
      sample::buildCatalogue(w.system, 400);
      w.mapper.UpdateDatabase();
    }
    a = std::make_unique<Session>(openAgain(QStringLiteral("program_a")));
    b = std::make_unique<Session>(openAgain(QStringLiteral("program_b")));
    for (Session* s : {a.get(), b.get()}) {
      s->mapper.open();
      s->mapper.loadAll();
    }
  }
  void TearDown() override {
    a.reset();
    b.reset();
    PersistSuite::TearDown();
  }
  // The same stored object in the other program.
  static BusinessObject* twin(Session& s, BusinessObject* o) { return s.system.find(o->id()); }
  std::vector<BusinessObject*> first(Session& s, const char* cls, int n) {
    const auto& all = s.system.extentObjects(s.cls(cls));
    return {all.begin(), all.begin() + std::min<size_t>(n, all.size())};
  }
  // A material another program writes straight into the tables.
  qint64 addedByAnother(Session& s, const QString& name, qint64 groupId) {
    const qint64 id = s.mapper.allocateIds(1);
    const int type = s.mapper.typeNumber(s.cls("Material"));
    run(db_, "INSERT INTO MATERIAL (BOLD_ID, BOLD_TYPE, NAME, PARTOF) VALUES (?, ?, ?, ?)",
        {id, type, name, groupId});
    run(db_, "INSERT INTO BOLD_OBJECT (BOLD_ID, BOLD_TYPE) VALUES (?, ?)", {id, type});
    return id;
  }
  static QString saveError(Session& s) {
    try {
      s.mapper.UpdateDatabase();
    } catch (const bo::PersistError& e) {
      return e.message();
    }
    return {};
  }

  // A save that writes MATERIAL and takes a number: a new group holding the
  // first material, renamed; with what the database held before it.
  struct PendingSave {
    Session* s;
    BusinessObject* material;
    BusinessObject* group;
    QString name;
    qint64 counter;
    qint64 groups;
  };
  PendingSave pendingSave(Session& s, const char* name) {
    PendingSave p{&s,
                  s.system.extentObjects(s.cls("Material")).front(),
                  s.system.create(u"MaterialGroup"),
                  QString::fromUtf8(name),
                  scalar(db_, "SELECT BOLD_ID FROM BOLD_ID"),
                  scalar(db_, "SELECT COUNT(*) FROM MATERIALGROUP")};
    setValue(p.material, "Name", p.name);
    link(p.material, "partOf", p.group);
    return p;
  }
  // Nothing of the failed save stayed; its objects are still to save.
  void expectNotSaved(const PendingSave& p) {
    EXPECT_EQ(scalar(db_, "SELECT BOLD_ID FROM BOLD_ID"), p.counter);
    EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIALGROUP"), p.groups);
    EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE NAME = ?", {p.name}), 0);
    EXPECT_TRUE(p.group->isNew());
    EXPECT_TRUE(p.s->system.hasDirtyObjects());
  }
  // Saving the same objects again stores all of them.
  void expectRetrySaves(const PendingSave& p) {
    ASSERT_EQ(saveError(*p.s), QString());
    EXPECT_EQ(
        scalar(db_, "SELECT PARTOF FROM MATERIAL WHERE BOLD_ID = ? AND NAME = ?", {p.material->id(), p.name}),
        p.group->id());
    EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIALGROUP"), p.groups + 1);
    EXPECT_FALSE(p.s->system.hasDirtyObjects());
  }
  // The error of a save kept waiting by another connection's lock: it gave
  // up after about the lock wait, neither at once nor never.
  static QString errorAfterTheLockWait(Session& s) {
    QElapsedTimer waited;
    waited.start();
    const QString error = saveError(s);
    EXPECT_GE(waited.elapsed(), PersistenceMapper::kLockWaitMs * 9 / 10) << error.toStdString();
    EXPECT_LT(waited.elapsed(), PersistenceMapper::kLockWaitMs * 3) << error.toStdString();
    return error;
  }
  // A save whose commit the database refuses: the database's cause in the
  // error and nothing written; saved once `removeCause` has run.
  void expectCommitRefused(const char* cause, const char* removeCause) {
    const PendingSave p = pendingSave(*a, "Отказано");
    const QString error = saveError(*a);
    EXPECT_TRUE(error.contains("commit") && error.contains(QLatin1String(cause))) << error.toStdString();
    expectNotSaved(p);
    run(db_, QString::fromUtf8(removeCause));
    expectRetrySaves(p);
  }

  std::unique_ptr<Session> a, b;
};

TEST_P(SharingSuite, ChangesToDifferentMembersOfTheSameObjectsAreBothKept) {
  // A renames 40 materials; B changes something else of the same ones.
  struct Case {
    const char* what;
    const char* name;  // A's new name
    void (*byB)(Session& b, BusinessObject* material);
    const char* checkB;  // true for a material after both saves
  };
  const Case cases[] = {
      {"code", "Имя 1", [](Session&, BusinessObject* m) { setValue(m, "Code", QString("Код Б")); },
       "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ? AND CODE = 'Код Б'"},
      {"group", "Имя 2",
       [](Session& b, BusinessObject* m) {
         link(m, "partOf", b.system.extentObjects(b.cls("MaterialGroup")).front());
       },
       "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ? AND PARTOF = (SELECT MIN(BOLD_ID) FROM "
       "MATERIALGROUP)"},
      {"property value", "Имя 3",
       [](Session& b, BusinessObject* m) {
         link(m, "propDef", b.system.create(u"PropDef"));
         BusinessObject* props = m->objects(sample::memberIndex(m, "propDefProperties")).back();
         BusinessObject* pv = b.system.create(u"PropValue");
         link(pv, "properties", props);
         setValue(pv, "TextValue", QString("добавлено"));
       },
       "SELECT COUNT(*) FROM PROPVALUE v JOIN PROPERTIES p ON v.PROPERTIES = p.BOLD_ID "
       "WHERE p.PROPHAVINGOBJECT = ? AND v.TEXTVALUE = 'добавлено'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BusinessObject*> mats = first(*a, "Material", 40);
    for (BusinessObject* m : mats) setValue(m, "Name", QString::fromUtf8(c.name));
    for (BusinessObject* m : mats) c.byB(*b, twin(*b, m));
    a->mapper.UpdateDatabase();
    ASSERT_EQ(saveError(*b), QString());
    for (BusinessObject* m : mats) {
      EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ? AND NAME = ?",
                       {m->id(), QString::fromUtf8(c.name)}),
                1)
          << m->id();
      EXPECT_GE(scalar(db_, QString::fromUtf8(c.checkB), {m->id()}), 1) << m->id();
    }
  }
}

TEST_P(SharingSuite, MovingAMaterialIntoAGroupAnotherProgramRenamedKeepsTheNewName) {
  BusinessObject* groupA = a->system.extentObjects(a->cls("MaterialGroup")).back();
  BusinessObject* groupB = twin(*b, groupA);
  setValue(groupA, "Name", QString("Новое имя"));
  a->mapper.UpdateDatabase();
  BusinessObject* mat = b->system.extentObjects(b->cls("Material")).front();
  link(mat, "partOf", groupB);  // both ends dirty in B
  ASSERT_EQ(saveError(*b), QString());
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIALGROUP WHERE BOLD_ID = ? AND NAME = ?",
                   {groupA->id(), QString("Новое имя")}),
            1);
  EXPECT_EQ(scalar(db_, "SELECT PARTOF FROM MATERIAL WHERE BOLD_ID = ?", {mat->id()}), groupA->id());
}

TEST_P(SharingSuite, TheSameMemberSetDifferentlyIsAConflictNamingObjectAndMember) {
  std::vector<BusinessObject*> mats = first(*a, "Material", 3);
  for (BusinessObject* m : mats) setValue(m, "Name", QString("А"));
  a->mapper.UpdateDatabase();
  BusinessObject* other = b->system.extentObjects(b->cls("MaterialGroup")).front();
  setValue(other, "Name", QString("Б-группа"));
  for (BusinessObject* m : mats) setValue(twin(*b, m), "Name", QString("Б"));
  const size_t dirty = b->system.dirtyObjects().size();
  try {
    b->mapper.UpdateDatabase();
    FAIL() << "saved over the other program's names";
  } catch (const bo::SaveConflict& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("Material %1: Name").arg(mats[0]->id())))
        << e.message().toStdString();
    ASSERT_EQ(e.items().size(), 3u);
    EXPECT_EQ(e.items()[0].reason, bo::SaveConflict::Reason::Changed);
  }
  // Rolled back, the objects as they were.
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE NAME = 'А'"), 3);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIALGROUP WHERE NAME = 'Б-группа'"), 0);
  EXPECT_EQ(b->system.dirtyObjects().size(), dirty);
  EXPECT_EQ(value(twin(*b, mats[0]), "Name"), QVariant(QString("Б")));
  // Once the other program's value is the one read, the same change saves.
  Session c(openAgain(QStringLiteral("program_c")));
  c.mapper.open();
  c.mapper.loadAll();
  for (BusinessObject* m : mats) setValue(twin(c, m), "Name", QString("В"));
  c.mapper.UpdateDatabase();
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE NAME = 'В'"), 3);
}

TEST_P(SharingSuite, DeletingAGroupAnotherProgramAddedMaterialsToLeavesNothingDangling) {
  BusinessObject* groupA = a->system.extentObjects(a->cls("MaterialGroup")).back();
  BusinessObject* groupB = twin(*b, groupA);
  std::vector<qint64> added;
  for (int i = 0; i < 5; ++i) {
    BusinessObject* m = b->system.create(u"Material");
    link(m, "partOf", groupB);
  }
  b->mapper.UpdateDatabase();
  for (BusinessObject* m : groupB->objects(b->member("MaterialGroup", "parts").index))
    if (!twin(*a, m)) added.push_back(m->id());
  ASSERT_EQ(added.size(), 5u);
  const qint64 groupId = groupA->id();
  // A's materials of the group are unlinked or deleted with it; B's are not in A's memory.
  groupA->Delete();
  try {
    a->mapper.UpdateDatabase();
    FAIL() << "deleted a group other rows point at";
  } catch (const bo::SaveConflict& e) {
    for (qint64 id : added)
      EXPECT_TRUE(e.message().contains(QStringLiteral("Material %1").arg(id))) << e.message().toStdString();
    EXPECT_EQ(e.items().front().reason, bo::SaveConflict::Reason::PointsAtDeleted);
  }
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIALGROUP WHERE BOLD_ID = ?", {groupId}), 1);
  EXPECT_EQ(scalar(db_,
                   "SELECT COUNT(*) FROM MATERIAL WHERE PARTOF IS NOT NULL AND PARTOF NOT IN "
                   "(SELECT BOLD_ID FROM MATERIALGROUP)"),
            0);
}

// A deletes a material B renamed since A read it: the deletion would lose
// the new name without a word, so it is refused naming the member; taken
// back, the material is read again with B's name and the rest saves. A
// deletion of a row nobody changed still goes.
TEST_P(SharingSuite, ADeletionOverAnotherProgramsRenameIsRefusedAndTakenBack) {
  BusinessObject* renamedA = a->system.create(u"Material");
  BusinessObject* untouchedA = a->system.create(u"Material");
  setValue(renamedA, "Name", QString("Сталь 35"));
  setValue(untouchedA, "Name", QString("Сталь 40"));
  a->mapper.UpdateDatabase();
  const qint64 id = renamedA->id();
  BusinessObject* renamedB = b->mapper.load({id}).front();
  setValue(renamedB, "Name", QString("Сталь 35 переименованная"));
  b->mapper.UpdateDatabase();
  renamedA->Delete();
  untouchedA->Delete();
  try {
    a->mapper.UpdateDatabase();
    FAIL() << "deleted a row another program changed since it was read";
  } catch (const bo::SaveConflict& e) {
    ASSERT_EQ(e.items().size(), 1u) << e.message().toStdString();
    EXPECT_EQ(e.items().front().reason, bo::SaveConflict::Reason::Changed);
    EXPECT_EQ(e.items().front().member, "Name");
    EXPECT_EQ(e.items().front().id, id);
    EXPECT_TRUE(e.canTakeBack());
    a->mapper.takeBack(e);
  }
  ASSERT_EQ(saveError(*a), QString());
  BusinessObject* back = a->system.find(id);
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->isDeleted());
  EXPECT_EQ(value(back, "Name"), QVariant(QString("Сталь 35 переименованная")));
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ? AND NAME = ?",
                   {id, QString("Сталь 35 переименованная")}),
            1);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE NAME = 'Сталь 40'"), 0);
  EXPECT_FALSE(a->system.hasDirtyObjects());
}

// Stored links, in every link column, to a number no row has.
inline qint64 danglingLinks(QSqlDatabase db, Session& s) {
  qint64 n = 0;
  for (const bo::ClassInfo* c : s.system.model().classes()) {
    const bo::TableMap* t = s.mapper.tableOf(*c);
    if (!t) continue;
    for (size_t i = 0; i < t->columns.size(); ++i)
      if (t->present[i] && t->columns[i]->isRole())
        n += scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 > 0 AND %2 NOT IN "
                                       "(SELECT BOLD_ID FROM BOLD_OBJECT)")
                            .arg(t->table, t->columns[i]->column.toUpper()));
  }
  return n;
}

// A deletes a group with its materials; B, which read the catalogue
// before, adds or moves five materials into it. Whichever saves second is
// refused, naming the material and the group, and nothing stored points at
// a missing row. Taking the refused change back lets the rest save.
TEST_P(SharingSuite, NoSaveLeavesALinkToAGroupAnotherProgramDeleted) {
  const struct {
    const char* name;
    bool deleteFirst;
    bool move;
  } cases[] = {
      {"delete, then add", true, false},
      {"delete, then move", true, true},
      {"add, then delete", false, false},
      {"move, then delete", false, true},
  };
  // Four groups of three materials each, saved before both programs read.
  std::vector<qint64> groupIds;
  {
    BusinessObject* root = a->system.extentObjects(a->cls("MaterialGroup")).front();
    std::vector<BusinessObject*> made;
    for (int g = 0; g < 4; ++g) {
      made.push_back(a->system.create(u"MaterialGroup"));
      link(made.back(), "partOf", root);
      for (int i = 0; i < 3; ++i) link(a->system.create(u"Material"), "partOf", made.back());
    }
    a->mapper.UpdateDatabase();
    for (BusinessObject* g : made) groupIds.push_back(g->id());
  }
  a = std::make_unique<Session>(openAgain(QStringLiteral("program_a2")));
  b = std::make_unique<Session>(openAgain(QStringLiteral("program_b2")));
  for (Session* s : {a.get(), b.get()}) {
    s->mapper.open();
    s->mapper.loadAll();
  }
  const int parts = b->member("MaterialGroup", "parts").index;
  // Materials to move come from a group of the sample.
  BusinessObject* source = b->system.extentObjects(b->cls("MaterialGroup")).front();
  std::vector<BusinessObject*> movable;
  for (BusinessObject* o : source->objects(parts))
    if (o->classInfo().name == QLatin1String("Material")) movable.push_back(o);
  ASSERT_GE(movable.size(), 10u);
  size_t target = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BusinessObject* groupA = a->system.find(groupIds.at(target++));
    ASSERT_NE(groupA, nullptr);
    BusinessObject* groupB = twin(*b, groupA);
    const qint64 groupId = groupA->id();
    std::vector<BusinessObject*> mats;
    auto changeB = [&] {
      for (int i = 0; i < 5; ++i) {
        BusinessObject* m = c.move ? movable.back() : b->system.create(u"Material");
        if (c.move) movable.pop_back();
        if (!c.move) setValue(m, "Name", QStringLiteral("Новый %1").arg(i));
        link(m, "partOf", groupB);
        mats.push_back(m);
      }
    };
    Session& second = c.deleteFirst ? *b : *a;
    if (c.deleteFirst) {
      groupA->Delete();
      ASSERT_EQ(saveError(*a), QString());
      changeB();
    } else {
      changeB();
      ASSERT_EQ(saveError(*b), QString());
      groupA->Delete();
    }
    try {
      second.mapper.UpdateDatabase();
      ADD_FAILURE() << "saved over the other program's deletion";
    } catch (const bo::SaveConflict& e) {
      ASSERT_FALSE(e.items().empty()) << e.message().toStdString();
      SCOPED_TRACE(e.message().toStdString());
      const bo::SaveConflict::Item& i = e.items().front();
      EXPECT_EQ(i.reason, c.deleteFirst ? bo::SaveConflict::Reason::TargetMissing
                                        : bo::SaveConflict::Reason::PointsAtDeleted);
      EXPECT_EQ(i.target, groupId);
      EXPECT_EQ(i.member, QStringLiteral("partOf"));
      EXPECT_TRUE(e.message().contains(QStringLiteral("MaterialGroup %1").arg(groupId)))
          << e.message().toStdString();
      EXPECT_TRUE(e.canTakeBack());
    }
    EXPECT_EQ(danglingLinks(db_, second), 0);
    // Taken back, the rest saves and later saves are not blocked.
    EXPECT_TRUE(second.mapper.SaveDroppingVanished([](const bo::SaveConflict&) { return true; }));
    EXPECT_FALSE(second.system.hasDirtyObjects());
    EXPECT_EQ(danglingLinks(db_, second), 0);
    if (c.deleteFirst) {
      // The additions are gone, the moved materials back where they were.
      for (BusinessObject* m : mats) EXPECT_TRUE(c.move ? single(m, "partOf") == source : m->isDeleted());
    } else {
      // The group and its materials are back in A, which reads B's new
      // ones with them (those B moved there stay where A read them until A
      // reads them again); the database keeps all eight.
      BusinessObject* back = a->system.find(groupId);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->objects(parts).size(), c.move ? 3u : 8u);
      EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE PARTOF = ?", {groupId}), 8);
    }
    EXPECT_EQ(saveError(*a), QString());
    EXPECT_EQ(saveError(*b), QString());
  }
}

TEST_P(SharingSuite, ChangesToRowsAnotherProgramDeletedCanBeDroppedAndTheRestSaved) {
  std::vector<BusinessObject*> mats = first(*a, "Material", 4);
  BusinessObject* gone = mats[0];
  const qint64 goneId = gone->id();
  twin(*b, gone)->Delete();
  b->mapper.UpdateDatabase();
  setValue(gone, "Name", QString("Пропавший"));
  for (size_t i = 1; i < mats.size(); ++i) setValue(mats[i], "Name", QString("Остался"));
  // Saying no leaves everything as it was, the next save fails the same way.
  std::vector<qint64> asked;
  auto ask = [&](bool yes) {
    return [&asked, yes](const bo::SaveConflict& e) {
      for (BusinessObject* o : e.vanished()) asked.push_back(o->id());
      return yes;
    };
  };
  EXPECT_FALSE(a->mapper.SaveDroppingVanished(ask(false)));
  EXPECT_EQ(asked, std::vector<qint64>{goneId});
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE NAME = 'Остался'"), 0);
  EXPECT_TRUE(saveError(*a).contains(QString::number(goneId)));
  EXPECT_TRUE(a->mapper.SaveDroppingVanished(ask(true)));
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE NAME = 'Остался'"), 3);
  EXPECT_EQ(a->system.find(goneId), nullptr);
  EXPECT_FALSE(a->system.hasDirtyObjects());
  // Later saves are not blocked.
  setValue(mats[1], "Name", QString("Дальше"));
  EXPECT_EQ(saveError(*a), QString());
}

TEST_P(SharingSuite, ACatalogueThatCannotBeWrittenSaysSoAtOpen) {
  QString error;
  if (postgres()) {
    run(db_, "DROP ROLE IF EXISTS persist_reader");
    run(db_, "CREATE ROLE persist_reader LOGIN");
    run(db_, "GRANT SELECT ON ALL TABLES IN SCHEMA public TO persist_reader");
    QSqlDatabase reader = QSqlDatabase::cloneDatabase(db_, QStringLiteral("reader"));
    extra_ << QStringLiteral("reader");
    reader.setUserName(QStringLiteral("persist_reader"));
    ASSERT_TRUE(reader.open()) << reader.lastError().text().toStdString();
    {
      Session r(reader);
      try {
        r.mapper.open();
      } catch (const bo::PersistError& e) {
        error = e.message();
      }
      // Reading alone still works.
      r.mapper.open(PersistenceMapper::OpenMode::ReadOnly);
      r.mapper.loadAll();
      EXPECT_GT(r.system.objectCount(), 0);
    }
    reader.close();
    run(db_, "REVOKE ALL ON ALL TABLES IN SCHEMA public FROM persist_reader");
    run(db_, "DROP ROLE persist_reader");
    EXPECT_TRUE(error.contains("role persist_reader")) << error.toStdString();
  } else {
    QFile::setPermissions(lite_->filePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // Root may write any file: the read-only opening stands in for the mode then.
    Session r(openAgain(QStringLiteral("reader"), QStringLiteral("QSQLITE_OPEN_READONLY")));
    try {
      r.mapper.open();
    } catch (const bo::PersistError& e) {
      error = e.message();
    }
    EXPECT_TRUE(error.contains("catalogue file") && error.contains(lite_->filePath())) << error.toStdString();
    QFile::setPermissions(lite_->filePath(), QFile::ReadOwner | QFile::WriteOwner);
  }
}

// What another program saved reaches this one on refresh: changed values,
// a material moved, one added, one deleted; with whole extents read and
// with only one group's list read.
TEST_P(SharingSuite, RefreshReadsWhatAnotherProgramChangedAddedAndDeleted) {
  Session lazy(openAgain(QStringLiteral("program_lazy")));
  lazy.mapper.open();
  BusinessObject* from = single(a->system.extentObjects(a->cls("Material")).front(), "partOf");
  ASSERT_NE(from, nullptr);
  BusinessObject* to = a->system.create(u"MaterialGroup");
  setValue(to, "Name", QString("Новая группа другого"));
  a->mapper.UpdateDatabase();
  const qint64 fromId = from->id(), toId = to->id();
  struct Reader {
    const char* what;
    Session* s;
  };
  // Each reader has read both groups' lists before A changes them.
  for (Session* s : {b.get(), &lazy})
    for (qint64 id : {fromId, toId}) {
      const std::vector<BusinessObject*> g = s->mapper.load({id});
      ASSERT_EQ(g.size(), 1u);
      g.front()->objects(sample::memberIndex(g.front(), "parts"));
    }
  const std::vector<BusinessObject*> parts = from->objects(sample::memberIndex(from, "parts"));
  ASSERT_GE(parts.size(), 3u);
  BusinessObject* renamed = parts[0];
  BusinessObject* moved = parts[1];
  BusinessObject* deleted = parts[2];
  const qint64 renamedId = renamed->id(), movedId = moved->id(), deletedId = deleted->id();
  setValue(renamed, "Name", QString("Переименован другим"));
  setValue(renamed, "Code", QString("К-2"));
  link(moved, "partOf", to);
  deleted->Delete();
  a->mapper.UpdateDatabase();
  const qint64 addedId = addedByAnother(*a, QString("Добавлен другим"), fromId);

  for (const Reader& r : {Reader{"whole extents", b.get()}, Reader{"one list", &lazy}}) {
    SCOPED_TRACE(r.what);
    Session& s = *r.s;
    BusinessObject* fromS = s.system.find(fromId);
    BusinessObject* toS = s.system.find(toId);
    BusinessObject* deletedS = s.system.find(deletedId);
    ASSERT_TRUE(fromS && toS && deletedS);
    s.mapper.refresh();
    EXPECT_FALSE(s.system.hasDirtyObjects());
    BusinessObject* renamedS = s.system.find(renamedId);
    ASSERT_NE(renamedS, nullptr);
    EXPECT_EQ(value(renamedS, "Name"), QVariant(QString("Переименован другим")));
    EXPECT_EQ(value(renamedS, "Code"), QVariant(QString("К-2")));
    EXPECT_EQ(single(s.system.find(movedId), "partOf"), toS);
    EXPECT_TRUE(deletedS->isDeleted());
    QStringList names;
    for (BusinessObject* m : fromS->objects(sample::memberIndex(fromS, "parts")))
      names << value(m, "Name").toString();
    EXPECT_TRUE(names.contains(QString("Добавлен другим"))) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains(QString("Переименован другим")));
    const auto toParts = toS->objects(sample::memberIndex(toS, "parts"));
    EXPECT_NE(std::find(toParts.begin(), toParts.end(), s.system.find(movedId)), toParts.end());
    for (BusinessObject* m : fromS->objects(sample::memberIndex(fromS, "parts"))) EXPECT_NE(m->id(), movedId);
    ASSERT_NE(s.system.find(addedId), nullptr);
  }
  // A change made after the refresh saves: the other program's name is the one read.
  setValue(b->system.find(renamedId), "Name", QString("После обновления"));
  EXPECT_EQ(saveError(*b), QString());
}

// A refresh keeps this program's unsaved changes; reading a conflicting
// object again takes the other program's value, and the member can be
// changed and saved again.
TEST_P(SharingSuite, AfterAValueConflictTheObjectReadAgainCanBeChangedAndSaved) {
  BusinessObject* matA = a->system.extentObjects(a->cls("Material")).front();
  BusinessObject* matB = twin(*b, matA);
  BusinessObject* groupB = b->system.extentObjects(b->cls("MaterialGroup")).front();
  setValue(matA, "Name", QString("Имя от А"));
  a->mapper.UpdateDatabase();
  setValue(matB, "Name", QString("Имя от Б"));
  b->mapper.refresh();
  EXPECT_EQ(value(matB, "Name"), QVariant(QString("Имя от Б")));  // unsaved: kept
  setValue(groupB, "Name", QString("Группа от Б"));
  EXPECT_THROW(b->mapper.UpdateDatabase(), bo::SaveConflict);
  EXPECT_THROW(b->mapper.UpdateDatabase(), bo::SaveConflict);  // stays refused until read again
  b->mapper.reread({matB});
  EXPECT_EQ(value(matB, "Name"), QVariant(QString("Имя от А")));
  EXPECT_EQ(value(groupB, "Name"), QVariant(QString("Группа от Б")));  // not read again: still to save
  setValue(matB, "Name", QString("Имя от Б снова"));
  ASSERT_EQ(saveError(*b), QString());
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ? AND NAME = ?",
                   {matA->id(), QString("Имя от Б снова")}),
            1);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIALGROUP WHERE NAME = 'Группа от Б'"), 1);
  EXPECT_FALSE(b->system.hasDirtyObjects());
}

// A value changed and undone is as read: the save writes nothing of it,
// so another program's value stays; changed again, it is checked against
// the value read. An undo after a save writes the value back, checked
// against what the save wrote.
TEST_P(SharingSuite, AChangeUndoneIsCheckedAgainstTheValueAsRead) {
  bo::UndoHandler& undo = a->system.undoHandler();
  undo.setEnabled(true);
  const std::vector<BusinessObject*> mats = first(*a, "Material", 3);
  const QVariant read = value(mats[2], "Name");
  for (BusinessObject* m : mats) {
    undo.setCheckPoint("name");
    setValue(m, "Name", QString("Имя от А"));
    ASSERT_TRUE(undo.undoLatest());
    setValue(m, "Code", QString("Код от А"));
  }
  undo.setCheckPoint("again");
  setValue(mats[2], "Name", QString("Снова от А"));
  for (BusinessObject* m : mats) setValue(twin(*b, m), "Name", QString("Имя от Б"));
  b->mapper.UpdateDatabase();
  // The third changed its name again: refused, against the name as read.
  try {
    a->mapper.UpdateDatabase();
    FAIL() << "saved over the other program's name";
  } catch (const bo::SaveConflict& e) {
    ASSERT_EQ(e.items().size(), 1u) << e.message().toStdString();
    EXPECT_EQ(e.items()[0].object, mats[2]);
    EXPECT_EQ(e.items()[0].member, QString("Name"));
  }
  ASSERT_TRUE(undo.undoLatest());
  EXPECT_EQ(value(mats[2], "Name"), read);
  ASSERT_EQ(saveError(*a), QString());
  for (BusinessObject* m : mats)
    EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ? AND NAME = ? AND CODE = ?",
                     {m->id(), QString("Имя от Б"), QString("Код от А")}),
              1)
        << m->id();
  // Saved, then undone: the saved value goes back to the row.
  BusinessObject* group = a->system.extentObjects(a->cls("MaterialGroup")).front();
  const QVariant groupName = value(group, "Name");
  undo.setCheckPoint("group");
  setValue(group, "Name", QString("Группа от А"));
  a->mapper.UpdateDatabase();
  ASSERT_TRUE(undo.undoLatest());
  ASSERT_TRUE(a->system.hasDirtyObjects());
  ASSERT_EQ(saveError(*a), QString());
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIALGROUP WHERE BOLD_ID = ? AND NAME = ?",
                   {group->id(), groupName}),
            1);
}

// A link changed on a clean object is checked against the link as read:
// another program's move makes the save fail, every time, and nothing of
// it is written; a link changed and put back writes nothing.
TEST_P(SharingSuite, ALinkChangedOnACleanObjectIsCheckedAgainstTheLinkAsRead) {
  const std::vector<BusinessObject*> mats = first(*a, "Material", 2);
  BusinessObject* moved = mats[0];
  BusinessObject* putBack = mats[1];
  auto another = [&](BusinessObject* group) {
    for (BusinessObject* g : a->system.extentObjects(a->cls("MaterialGroup")))
      if (g != group) return g;
    return static_cast<BusinessObject*>(nullptr);
  };
  BusinessObject* was = single(putBack, "partOf");
  BusinessObject* toA = another(single(moved, "partOf"));
  ASSERT_TRUE(was && toA && another(was));
  link(moved, "partOf", toA);
  link(putBack, "partOf", another(was));
  link(putBack, "partOf", was);
  setValue(putBack, "Code", QString("Код от А"));
  BusinessObject* toB = b->system.create(u"MaterialGroup");
  setValue(toB, "Name", QString("Группа от Б"));
  for (BusinessObject* m : mats) link(twin(*b, m), "partOf", toB);
  b->mapper.UpdateDatabase();
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      a->mapper.UpdateDatabase();
      FAIL() << "saved over the other program's link";
    } catch (const bo::SaveConflict& e) {
      ASSERT_EQ(e.items().size(), 1u) << e.message().toStdString();
      EXPECT_EQ(e.items()[0].object, moved);
      EXPECT_EQ(e.items()[0].member, QString("partOf"));
      EXPECT_EQ(e.items()[0].reason, bo::SaveConflict::Reason::Changed);
    }
    EXPECT_EQ(scalar(db_, "SELECT PARTOF FROM MATERIAL WHERE BOLD_ID = ?", {moved->id()}), toB->id());
    EXPECT_EQ(single(moved, "partOf"), toA);
  }
  // Read again, the move saves; the link put back never overwrote B's.
  a->mapper.reread({moved});
  ASSERT_NE(single(moved, "partOf"), nullptr);
  EXPECT_EQ(single(moved, "partOf")->id(), toB->id());
  link(moved, "partOf", toA);
  ASSERT_EQ(saveError(*a), QString());
  EXPECT_EQ(scalar(db_, "SELECT PARTOF FROM MATERIAL WHERE BOLD_ID = ?", {moved->id()}), toA->id());
  EXPECT_EQ(scalar(db_, "SELECT PARTOF FROM MATERIAL WHERE BOLD_ID = ? AND CODE = ?",
                   {putBack->id(), QString("Код от А")}),
            toB->id());
}

// A link set on a saved object that had none, to a group another program
// deleted: taking the refused link back leaves the object without one, as
// saved, and the rest saves.
TEST_P(SharingSuite, ALinkSetWhereThereWasNoneIsTakenBackToNone) {
  BusinessObject* mat = a->system.create(u"Material");
  setValue(mat, "Name", QString("Без группы"));
  BusinessObject* group = a->system.create(u"MaterialGroup");
  a->mapper.UpdateDatabase();
  const std::vector<BusinessObject*> gone = b->mapper.load({group->id()});
  ASSERT_EQ(gone.size(), 1u);
  gone.front()->Delete();
  b->mapper.UpdateDatabase();
  link(mat, "partOf", group);
  setValue(mat, "Code", QString("Код от А"));
  int asked = 0;
  ASSERT_TRUE(a->mapper.SaveDroppingVanished([&](const bo::SaveConflict&) { return ++asked > 0; }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(single(mat, "partOf"), nullptr);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ? AND PARTOF IS NULL AND CODE = ?",
                   {mat->id(), QString("Код от А")}),
            1);
}

// Refresh with a change not saved: the change stays and is saved over the
// other program's change of another member; the clean objects take the
// other program's values and links, against which later changes are checked.
TEST_P(SharingSuite, RefreshAfterAChangeKeepsItAndChecksLaterOnesAgainstWhatItRead) {
  const std::vector<BusinessObject*> mats = first(*a, "Material", 2);
  BusinessObject* changed = mats[0];
  BusinessObject* clean = mats[1];
  BusinessObject* group = single(clean, "partOf");
  BusinessObject* toB = nullptr;
  for (BusinessObject* g : b->system.extentObjects(b->cls("MaterialGroup")))
    if (g->id() != group->id()) toB = g;
  ASSERT_NE(toB, nullptr);
  setValue(changed, "Name", QString("Имя от А"));
  setValue(twin(*b, changed), "Code", QString("Код от Б"));
  setValue(twin(*b, clean), "Name", QString("Имя от Б"));
  link(twin(*b, clean), "partOf", toB);
  b->mapper.UpdateDatabase();
  a->mapper.refresh();
  EXPECT_EQ(value(changed, "Name"), QVariant(QString("Имя от А")));
  EXPECT_EQ(value(clean, "Name"), QVariant(QString("Имя от Б")));
  EXPECT_EQ(single(clean, "partOf"), a->system.find(toB->id()));
  // The clean one changed after the refresh: checked against what it read.
  setValue(clean, "Name", QString("После обновления"));
  link(clean, "partOf", group);
  ASSERT_EQ(saveError(*a), QString());
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ? AND NAME = ? AND CODE = ?",
                   {changed->id(), QString("Имя от А"), QString("Код от Б")}),
            1);
  EXPECT_EQ(scalar(db_, "SELECT PARTOF FROM MATERIAL WHERE BOLD_ID = ? AND NAME = ?",
                   {clean->id(), QString("После обновления")}),
            group->id());
}

// A stored material with a property value, as a program holds it, and a
// property definition the material has no value of.
struct ValuedMaterial {
  BusinessObject* material = nullptr;
  BusinessObject* value = nullptr;
  BusinessObject* otherDef = nullptr;
};
inline ValuedMaterial valuedMaterial(Session& s) {
  ValuedMaterial v;
  const int links = s.member("Material", "propDefProperties").index;
  const int values = s.member("Properties", "propValue").index;
  for (BusinessObject* m : s.system.extentObjects(s.cls("Material"))) {
    const auto& props = m->objects(links);
    if (props.size() != 1 || props.front()->objects(values).empty()) continue;
    v.material = m;
    v.value = props.front()->objects(values).front();
    BusinessObject* def = single(props.front(), "propDef");
    for (BusinessObject* d : s.system.extentObjects(s.cls("PropDef")))
      if (d != def) v.otherDef = d;
    break;
  }
  return v;
}
// A first value of `def` for `owner`, not yet saved.
inline BusinessObject* firstValue(Session& s, BusinessObject* owner, BusinessObject* def, double number) {
  link(owner, "propDef", def);  // makes the Properties link object
  BusinessObject* props = owner->objects(s.member("Material", "propDefProperties").index).back();
  BusinessObject* pv = s.system.create(u"PropValue");
  link(pv, "properties", props);
  setValue(pv, "FormatType", 1);
  setValue(pv, "BU_Origin", number);
  return pv;
}
inline const auto yes = [](const bo::SaveConflict&) { return true; };

// A deletes a material whose value B changed since A read it: the deletion
// is taken back whole, the material and B's value stay, nothing points at
// a missing row, and B's next change of the value saves.
TEST_P(SharingSuite, ARefusedDeletionKeepsTheObjectWithTheValueAnotherProgramChanged) {
  const ValuedMaterial m = valuedMaterial(*a);
  ASSERT_NE(m.material, nullptr);
  const qint64 id = m.material->id(), valueId = m.value->id();
  setValue(twin(*b, m.value), "BU_Origin", 4321.0);
  b->mapper.UpdateDatabase();
  m.material->Delete();
  bool refused = false;
  try {
    a->mapper.UpdateDatabase();
  } catch (const bo::SaveConflict& e) {
    refused = true;
    ASSERT_TRUE(e.canTakeBack()) << e.message().toStdString();
    EXPECT_TRUE(a->mapper.SaveDroppingVanished(yes));
  }
  EXPECT_TRUE(refused);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ?", {id}), 1);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM PROPVALUE WHERE BOLD_ID = ? AND BU_ORIGIN = 4321", {valueId}),
            1);
  EXPECT_EQ(danglingLinks(db_, *a), 0);
  EXPECT_FALSE(a->system.hasDirtyObjects());
  ASSERT_NE(a->system.find(id), nullptr);
  EXPECT_FALSE(a->system.find(id)->isDeleted());
  setValue(twin(*b, m.value), "BU_Origin", 4322.0);
  EXPECT_EQ(saveError(*b), QString());
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM PROPVALUE WHERE BOLD_ID = ? AND BU_ORIGIN = 4322", {valueId}),
            1);
}

// A and B each give a material its first value of one property: the
// second save is refused, its value taken back, the stored one read in;
// the catalogue holds one value.
TEST_P(SharingSuite, TwoFirstValuesOfOnePropertyAreStoredOnce) {
  const ValuedMaterial m = valuedMaterial(*a);
  ASSERT_NE(m.otherDef, nullptr);
  firstValue(*a, m.material, m.otherDef, 7850.0);
  firstValue(*b, twin(*b, m.material), twin(*b, m.otherDef), 7800.0);
  a->mapper.UpdateDatabase();
  const QString pairs =
      QStringLiteral("SELECT COUNT(*) FROM PROPERTIES WHERE PROPHAVINGOBJECT = ? AND PROPDEF = ?");
  const QVariantList pair = {m.material->id(), m.otherDef->id()};
  try {
    b->mapper.UpdateDatabase();
    ADD_FAILURE() << "stored a second value of one property";
  } catch (const bo::SaveConflict& e) {
    ASSERT_EQ(e.items().size(), 1u) << e.message().toStdString();
    EXPECT_EQ(e.items().front().reason, bo::SaveConflict::Reason::Duplicate);
    EXPECT_TRUE(e.canTakeBack());
    b->mapper.takeBack(e);
    EXPECT_EQ(saveError(*b), QString());
  }
  EXPECT_EQ(scalar(db_, pairs, pair), 1);
  EXPECT_EQ(scalar(db_,
                   "SELECT COUNT(*) FROM PROPVALUE WHERE PROPERTIES IN (SELECT BOLD_ID FROM PROPERTIES WHERE "
                   "PROPHAVINGOBJECT = ? AND PROPDEF = ?)",
                   pair),
            1);
  // B now holds A's value.
  BusinessObject* mb = twin(*b, m.material);
  std::vector<QVariant> held;
  for (BusinessObject* p : mb->objects(b->member("Material", "propDefProperties").index))
    if (single(p, "propDef") == twin(*b, m.otherDef))
      for (BusinessObject* v : p->objects(b->member("Properties", "propValue").index))
        held.push_back(value(v, "BU_Origin"));
  EXPECT_EQ(held, std::vector<QVariant>{QVariant(7850.0)});
  EXPECT_FALSE(b->system.hasDirtyObjects());
}

// B adds a value to a material A read; A's deletion of the material is
// refused (or deletes both), never fails otherwise, and a second try after
// the refusal deletes the material with B's value.
TEST_P(SharingSuite, ADeletionAfterAnotherProgramAddedAValueIsRefusedOrDone) {
  const ValuedMaterial m = valuedMaterial(*a);
  ASSERT_NE(m.otherDef, nullptr);
  const qint64 id = m.material->id();
  firstValue(*b, twin(*b, m.material), twin(*b, m.otherDef), 1.5);
  b->mapper.UpdateDatabase();
  for (int attempt = 0; attempt < 2 && scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ?", {id});
       ++attempt) {
    SCOPED_TRACE(attempt);
    BusinessObject* mine = a->system.find(id);
    ASSERT_NE(mine, nullptr);
    try {
      mine->Delete();
      a->mapper.SaveDroppingVanished(yes);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(danglingLinks(db_, *a), 0);
    EXPECT_FALSE(a->system.hasDirtyObjects());
  }
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ?", {id}), 0);
  EXPECT_EQ(scalar(db_, "SELECT COUNT(*) FROM PROPERTIES WHERE PROPHAVINGOBJECT = ?", {id}), 0);
}

}  // namespace persisttest

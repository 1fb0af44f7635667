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
      // The group and its materials are back in A; the database keeps B's too.
      BusinessObject* back = a->system.find(groupId);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->objects(parts).size(), 3u);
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

}  // namespace persisttest

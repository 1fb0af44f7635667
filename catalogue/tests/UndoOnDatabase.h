#pragma once
// The transaction stack over a real database. The same cases run on a
// SQLite file and on the PostgreSQL test server; each database says how it
// is made read-only and writable again.
#include <QSqlError>
#include <QSqlQuery>

#include "catalogue/SaveConflictText.h"
#include "catalogue/UndoManager.h"
#include "catalogue/tests/CatalogueSystem.h"
#include "model/testing/AnotherUser.h"
#include "platform/objsys/persist/PersistenceMapper.h"

// The questions a service asked, answered from a script (No when it is empty).
struct Questions {
  QStringList asked;
  QList<bool> answers;
  catalogue::Ask ask() {
    return [this](const QString& question) {
      asked << question;
      return !answers.isEmpty() && answers.takeFirst();
    };
  }
};

class UndoOnDatabase : public CatalogueSystemTest {
 protected:
  void TearDown() override {
    undo.reset();
    mapper.reset();
    CatalogueSystemTest::TearDown();
  }
  void open(QSqlDatabase connection) {
    db = connection;
    mapper = std::make_unique<bo::PersistenceMapper>(*sys, db);
    mapper->createSchema();
    undo = std::make_unique<catalogue::TUndoManager>(*sys, mapper.get(), questions.ask());
    material = named<TMaterial>("St3");
    shape = named<TShape>("Round");
    undo->UpdateDatabase();
  }
  virtual void setReadOnly(bool on) = 0;
  void exec(const QString& sql) {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  }
  QVariant stored(const char* table, const char* column, bo::BusinessObject* o) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE BOLD_ID = ?").arg(column, table));
    q.addBindValue(o->id());
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    return q.next() ? q.value(0) : QVariant();
  }
  int rows(const char* table) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)));
    return q.next() ? q.value(0).toInt() : -1;
  }

  // Inner commit, then outer rollback: nothing of either level stays.
  void innerCommitThenOuterRollbackDiscardsAll() {
    undo->BeginTransaction(QStringLiteral("outer"));
    material->Set_Name(QStringLiteral("St4"));
    undo->BeginTransaction(QStringLiteral("inner"));
    auto* added = named<TShape>(QStringLiteral("Square"));
    material->Set_Ability(1);
    shape->Set_Name(QStringLiteral("Oval"));
    undo->CommitTransaction();
    EXPECT_EQ(undo->Level(), 0);
    undo->RollbackTransaction();

    EXPECT_EQ(undo->Level(), -1);
    EXPECT_EQ(material->Get_Name(), "St3");
    EXPECT_EQ(material->Get_Ability(), 0);
    EXPECT_EQ(shape->Get_Name(), "Round");
    EXPECT_TRUE(added->isDeleted());
    EXPECT_FALSE(sys->hasDirtyObjects());
    EXPECT_FALSE(catalogue::HasUnsavedChanges(*sys));
    EXPECT_EQ(sys->undoHandler().blockCount(), 0);
    EXPECT_EQ(stored("MATERIAL", "NAME", material).toString(), "St3");
    EXPECT_EQ(rows("SHAPE"), 1);
  }

  // The outermost commit fails while the database takes no writes: the
  // level stays open and the objects as they were; then retry or roll back.
  void failedSaveKeepsTheLevelOpen(bool retry) {
    undo->BeginTransaction({});
    material->Set_Name(QStringLiteral("St4"));
    auto* added = named<TShape>(QStringLiteral("Square"));
    setReadOnly(true);
    EXPECT_THROW(undo->CommitTransaction(), bo::PersistError);
    setReadOnly(false);

    EXPECT_EQ(undo->Level(), 0);
    EXPECT_EQ(material->Get_Name(), "St4");
    EXPECT_EQ(material->state(), bo::BusinessObject::State::Modified);
    EXPECT_TRUE(added->isNew());
    EXPECT_TRUE(catalogue::HasUnsavedChanges(*sys));
    EXPECT_EQ(stored("MATERIAL", "NAME", material).toString(), "St3");
    EXPECT_EQ(rows("SHAPE"), 1);

    if (retry) {
      undo->CommitTransaction();
      EXPECT_EQ(undo->Level(), -1);
      EXPECT_FALSE(added->isNew());
      EXPECT_EQ(stored("MATERIAL", "NAME", material).toString(), "St4");
      EXPECT_EQ(stored("SHAPE", "NAME", added).toString(), "Square");
    } else {
      undo->RollbackTransaction();
      EXPECT_EQ(undo->Level(), -1);
      EXPECT_EQ(material->Get_Name(), "St3");
      EXPECT_TRUE(added->isDeleted());
      EXPECT_EQ(rows("SHAPE"), 1);
    }
    EXPECT_FALSE(sys->hasDirtyObjects());
    EXPECT_EQ(sys->undoHandler().blockCount(), 0);
  }

  // Another user put a material into the group this one deletes: the
  // deletion is refused in the user's words, naming the group and the
  // material; declined, it stays to ask about, so a later save asks again
  // instead of failing for the rest of the session; taken back, the group
  // and its materials are back and the other change is saved.
  void refusedDeletionIsTakenBackAndTheRestSaves() {
    auto* group = named<TMaterialGroup>(QStringLiteral("Стали"));
    material->Set_partOf(group);
    undo->UpdateDatabase();
    const qint64 groupId = group->id();
    cattest::SaveMaterialAsAnotherUser(*mapper, QStringLiteral("Сталь 20"), groupId);

    group->Delete();
    ASSERT_TRUE(material->isDeleted());
    questions.answers << false;
    QString message;
    try {
      undo->UpdateDatabase();
    } catch (const bo::SaveConflict& e) {
      message = e.message();
    }
    ASSERT_EQ(questions.asked.size(), 1);
    const QString line = QStringLiteral(
        "Группа материалов «Стали»: удалить нельзя — другой пользователь сохранил ссылку на этот "
        "объект: Материал «Сталь 20», поле «Группа».");
    EXPECT_TRUE(questions.asked[0].contains(line)) << questions.asked[0].toStdString();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Изменения не сохранены")) && message.contains(line))
        << message.toStdString();
    EXPECT_EQ(rows("MATERIALGROUP"), 1);

    // Another change of the same session: asked again, taken back, saved.
    shape->Set_Name(QStringLiteral("Oval"));
    questions.answers << true;
    undo->UpdateDatabase();
    EXPECT_EQ(questions.asked.size(), 2);
    EXPECT_EQ(stored("SHAPE", "NAME", shape).toString(), "Oval");
    EXPECT_FALSE(sys->hasDirtyObjects());
    auto* back = static_cast<TMaterialGroup*>(sys->find(groupId));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Get_Name(), QStringLiteral("Стали"));
    bo::BusinessObject* st3 = sys->find(material->id());
    ASSERT_NE(st3, nullptr);
    EXPECT_EQ(static_cast<TMaterial*>(st3)->Get_partOf(), back);
    EXPECT_EQ(rows("MATERIALGROUP"), 1);
    EXPECT_EQ(rows("MATERIAL"), 2);
    // And the session goes on saving.
    static_cast<TMaterial*>(st3)->Set_Name(QStringLiteral("St5"));
    undo->UpdateDatabase();
    EXPECT_EQ(stored("MATERIAL", "NAME", st3).toString(), "St5");
  }

  // Another user deleted a group this one still shows: materials added to
  // it or moved there are refused, naming each material and the group;
  // taken back, the addition is gone, the moved material is back in its
  // group and the rest is saved.
  void linksToAGroupAnotherUserDeletedAreRefused() {
    auto* gone = named<TMaterialGroup>(QStringLiteral("Латуни"));
    auto* kept = named<TMaterialGroup>(QStringLiteral("Стали"));
    material->Set_partOf(kept);
    undo->UpdateDatabase();
    exec(QStringLiteral("DELETE FROM MATERIALGROUP WHERE BOLD_ID = %1").arg(gone->id()));
    exec(QStringLiteral("DELETE FROM BOLD_OBJECT WHERE BOLD_ID = %1").arg(gone->id()));
    auto* added = named<TMaterial>(QStringLiteral("Л63"));
    added->Set_partOf(gone);
    material->Set_partOf(gone);
    shape->Set_Name(QStringLiteral("Oval"));
    QString message;
    try {
      undo->UpdateDatabase();
    } catch (const bo::SaveConflict& e) {
      message = e.message();
    }
    for (const char* name : {"Л63", "St3"})
      EXPECT_TRUE(message.contains(
          QStringLiteral("Материал «%1»: поле «Группа» ссылается на объект, удалённый другим "
                         "пользователем: Группа материалов «Латуни».")
              .arg(QString::fromUtf8(name))))
          << message.toStdString();
    EXPECT_EQ(rows("MATERIAL"), 1);
    questions.answers << true;
    undo->UpdateDatabase();
    EXPECT_TRUE(added->isDeleted());
    EXPECT_EQ(material->Get_partOf(), kept);
    EXPECT_EQ(stored("SHAPE", "NAME", shape).toString(), "Oval");
    EXPECT_EQ(stored("MATERIAL", "PARTOF", material).toLongLong(), kept->id());
    EXPECT_EQ(rows("MATERIAL"), 1);
    EXPECT_FALSE(sys->hasDirtyObjects());
  }

  // Another program deleted the material this one changed: the manager's
  // question is asked; on no the level stays open with nothing saved, on
  // yes the material's changes are dropped and the rest is saved.
  void vanishedRowIsDroppedWhenTheUserAgrees() {
    const qint64 id = material->id();
    undo->BeginTransaction({});
    material->Set_Name(QStringLiteral("St4"));
    shape->Set_Name(QStringLiteral("Oval"));
    exec(QStringLiteral("DELETE FROM MATERIAL WHERE BOLD_ID = %1").arg(id));
    questions.answers << false;
    EXPECT_THROW(undo->CommitTransaction(), bo::SaveConflict);
    ASSERT_EQ(questions.asked.size(), 1);
    EXPECT_TRUE(
        questions.asked[0].contains(QStringLiteral("Материал «St4»: объект удалён другим пользователем")))
        << questions.asked[0].toStdString();
    EXPECT_EQ(undo->Level(), 0);
    EXPECT_EQ(stored("SHAPE", "NAME", shape).toString(), "Round");

    questions.answers << true;
    undo->CommitTransaction();
    EXPECT_EQ(undo->Level(), -1);
    EXPECT_EQ(stored("SHAPE", "NAME", shape).toString(), "Oval");
    EXPECT_EQ(sys->find(id), nullptr);
    EXPECT_FALSE(sys->hasDirtyObjects());
    // Later saves go through.
    shape->Set_Name(QStringLiteral("Square"));
    undo->UpdateDatabase();
    EXPECT_EQ(stored("SHAPE", "NAME", shape).toString(), "Square");
  }

  // With nobody to ask (a client's request is answered) the same conflict
  // asks nothing: the change is taken back as at close, the rest is saved,
  // the level closed, and ChangesTakenBack says which; then a user is
  // asked again.
  void withoutUserAVanishedRowIsTakenBackUnasked() {
    const qint64 id = material->id();
    undo->BeginTransaction({});
    material->Set_Name(QStringLiteral("St4"));
    shape->Set_Name(QStringLiteral("Oval"));
    exec(QStringLiteral("DELETE FROM MATERIAL WHERE BOLD_ID = %1").arg(id));
    {
      const catalogue::SavesWithoutUser unattended;
      try {
        undo->CommitTransaction();
        ADD_FAILURE() << "taken back without a word";
      } catch (const catalogue::ChangesTakenBack& e) {
        EXPECT_TRUE(e.message().startsWith(QString::fromUtf8("Часть изменений сохранить нельзя:\n")))
            << e.message().toStdString();
        EXPECT_TRUE(
            e.message().contains(QString::fromUtf8("Материал «St4»: объект удалён другим пользователем")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QString::fromUtf8(catalogue::rs::ConflictRestSaved)));
      }
    }
    EXPECT_TRUE(questions.asked.isEmpty());
    EXPECT_EQ(undo->Level(), -1);
    EXPECT_EQ(stored("SHAPE", "NAME", shape).toString(), "Oval");
    EXPECT_EQ(sys->find(id), nullptr);
    EXPECT_FALSE(sys->hasDirtyObjects());
    auto* another = named<TMaterial>("St5");
    undo->UpdateDatabase();
    exec(QStringLiteral("DELETE FROM MATERIAL WHERE BOLD_ID = %1").arg(another->id()));
    another->Set_Name(QStringLiteral("St6"));
    EXPECT_THROW(undo->UpdateDatabase(), bo::SaveConflict);
    EXPECT_EQ(questions.asked.size(), 1) << "a user's save asks";
  }

  // Another program saved a name this one changed too: the save is
  // refused once, the material is read again with the other name, and the
  // same member changed again saves.
  void valueConflictIsReadAgainAndSavesAfterwards() {
    const qint64 id = material->id();
    exec(QStringLiteral("UPDATE MATERIAL SET NAME = 'От другого' WHERE BOLD_ID = %1").arg(id));
    material->Set_Name(QStringLiteral("St4"));
    try {
      undo->UpdateDatabase();
      ADD_FAILURE() << "saved over the other user's name";
    } catch (const bo::SaveConflict& e) {
      EXPECT_TRUE(e.message().contains(QStringLiteral("изменено другим пользователем")))
          << e.message().toStdString();
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(catalogue::rs::ConflictReadAgain)));
    }
    EXPECT_EQ(material->Get_Name(), QStringLiteral("От другого"));
    EXPECT_FALSE(sys->hasDirtyObjects());
    material->Set_Name(QStringLiteral("St5"));
    undo->UpdateDatabase();
    EXPECT_EQ(stored("MATERIAL", "NAME", material).toString(), "St5");
    EXPECT_FALSE(sys->hasDirtyObjects());
  }

  Questions questions;
  QSqlDatabase db;
  std::unique_ptr<bo::PersistenceMapper> mapper;
  std::unique_ptr<catalogue::TUndoManager> undo;
  TMaterial* material = nullptr;
  TShape* shape = nullptr;
};

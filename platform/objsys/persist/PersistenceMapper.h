#pragma once
// Stores the objects of one ObjectSystem in the catalogue tables: one
// upper-case table per concrete class, the object register BOLD_OBJECT, the
// class numbers in BOLD_TYPE and the shared number counter BOLD_ID. Objects
// are read on demand (extents, ids, links of many owners, members fetched
// on first use); UpdateDatabase writes the whole dirty list in one
// transaction. The one face of the mapping: its parts (namespace
// bo::mapping, one duty each) share one MappingState.
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Error.h"
#include "platform/objsys/Meta.h"
#include "platform/objsys/ObjectSystem.h"

namespace bo {

class BusinessObject;

namespace mapping {
struct Parts;
}

// A database step failed; the message says which and why.
class PersistError : public veltrano::Error {
 public:
  using veltrano::Error::Error;
  PersistError(const QString& message, const QString& cause) : veltrano::Error(message), cause_(cause) {}
  // The database's or driver's own words, when it gave any.
  const QString& cause() const noexcept { return cause_; }

 private:
  QString cause_;
};

// A statement gave up waiting for a lock another connection held
// (PersistenceMapper::kLockWaitMs).
class LockWaitExpired : public PersistError {
 public:
  using PersistError::PersistError;
};

// A save that met rows other programs changed or deleted since this one
// read them, or rows still pointing at an object being deleted. Nothing of
// the save was written and the objects are unchanged.
class SaveConflict : public PersistError {
 public:
  enum class Reason {
    Changed,          // `member` of the row (to change or delete) differs from what was last read
    Vanished,         // the row is no longer in the database
    PointsAtDeleted,  // the row (not in memory) points at `target`, which this save deletes
    TargetMissing,    // the row would point through `member` at `target`, which is no longer stored
    Duplicate         // the new link row repeats the pair of the stored row `target` another program added
  };
  struct Item {
    BusinessObject* object = nullptr;  // null for rows this program never read
    QString className;
    qint64 id = 0;
    QString member;
    Reason reason = Reason::Changed;
    qint64 target = 0;  // the object pointed at (PointsAtDeleted, TargetMissing)
    QString targetClass;
    BusinessObject* targetObject = nullptr;  // its object in memory, if any
  };
  SaveConflict(const QString& message, std::vector<Item> items)
      : PersistError(message), items_(std::move(items)) {}
  const std::vector<Item>& items() const { return items_; }
  // The objects whose rows are gone.
  std::vector<BusinessObject*> vanished() const;
  // Only vanished rows stand in the way.
  bool onlyVanished() const;
  // Every item is a change the mapper can take back (takeBack): a vanished
  // row, a deletion another program's link or change refuses, a link to an
  // object no longer stored. Values others changed are not.
  bool canTakeBack() const;

 private:
  std::vector<Item> items_;
};

// What a database can do that matters for the mapping and for queries.
struct SqlDialect {
  bool postgres = false;
  bool sqlite = false;
  // UPPER() and ILIKE/LIKE fold Cyrillic the way QString::toUpper does
  // (probed on the connection, not assumed from the driver).
  bool foldsCyrillic = false;
};

// The columns of one concrete class's table.
struct TableMap {
  const ClassInfo* cls = nullptr;
  QString table;
  std::vector<const MemberInfo*> columns;  // in member order
  std::vector<bool> present;               // the column exists in the database
  std::vector<int> columnOf;               // by member index: its column, -1 for none
  bool found = true;                       // the table exists in the database
};

// Registers itself as the object system's member loader, so members
// fetched on first use and the links of stored objects are read when first
// touched.
class PersistenceMapper : public MemberLoader {
 public:
  // The mapper of `system` over the open connection `db`. Call open()
  // (existing database) or createSchema() (empty database) before use.
  // One mapper per system: PersistError when `system` has one already.
  PersistenceMapper(ObjectSystem& system, QSqlDatabase db);
  ~PersistenceMapper() override;
  PersistenceMapper(const PersistenceMapper&) = delete;
  PersistenceMapper& operator=(const PersistenceMapper&) = delete;
  // The mapper that stores `system` (the one reading its members); null
  // when it has none.
  static PersistenceMapper* of(const ObjectSystem& system);

  // Creates the system tables and one table per concrete class in an empty
  // database, with the class numbers, in one transaction.
  void createSchema();
  enum class OpenMode { RecordMissingTypes, ReadOnly };
  // Reads the class numbers from BOLD_TYPE and the columns the tables
  // really have; adds BOLD_TYPE rows for classes the database lacks, unless
  // the database is only read (such classes then get numbers in memory).
  // It waits for locks other connections hold as long as a save does, then
  // raises LockWaitExpired.
  void open(OpenMode mode = OpenMode::RecordMissingTypes);
  // What open() read of the connection that stays true while it is open:
  // what the server can do and the columns the tables have.
  struct Layout {
    const ModelInfo* model = nullptr;
    SqlDialect dialect;
    std::vector<std::vector<bool>> present;  // by class index, as TableMap::present
    std::vector<bool> found;                 // by class index, as TableMap::found
  };
  // After open(): its layout, for the next mapper of the same model over
  // the same connection.
  Layout layout() const;
  // open() taking the layout an earlier mapper of the same model read over
  // this connection instead of reading it again; the class numbers are
  // read. PersistError for a layout of another model or none.
  void open(OpenMode mode, const Layout& known);
  // After open(): throws PersistError naming the first table or column of
  // the model that the database lacks. For a database that must have the
  // current structure (an older catalogue only after its upgrade), where a
  // missing column would otherwise read as null.
  void requireColumns() const;

  const SqlDialect& dialect() const;
  QSqlDatabase database() const;
  ObjectSystem& system() const;
  // Class number of a class (-1: none); class of a number (null: unknown).
  int typeNumber(const ClassInfo& cls) const;
  const ClassInfo* classOfType(int number) const;
  // Mapping of a concrete persistent class; null for abstract/transient ones.
  const TableMap* tableOf(const ClassInfo& cls) const;
  // The SQL type written for a member's column.
  QString sqlType(const MemberInfo& m) const;

  // Takes `count` numbers from the shared counter; returns the first.
  // Must run inside a transaction to be atomic against other writers.
  qint64 allocateIds(int count);

  // Loading. Objects already in memory keep their state.
  void loadExtent(const ClassInfo& cls);
  void loadAll();
  bool isExtentLoaded(const ClassInfo& cls) const;
  std::vector<BusinessObject*> load(const QList<qint64>& ids);
  // Completes role `member` of every owner in one request per table.
  void fetchLink(const std::vector<BusinessObject*>& owners, const MemberInfo& member);
  bool isLinkFetched(BusinessObject* owner, const MemberInfo& member) const;
  // Reads an attribute fetched on first use for every owner not read yet.
  void fetchMember(const std::vector<BusinessObject*>& owners, const MemberInfo& member);
  bool isMemberFetched(BusinessObject* owner, const MemberInfo& member) const;
  // Fetches the member or link when it has not been read yet.
  void ensureMember(BusinessObject* owner, const MemberInfo& member) override;
  // Keeps the value as read of a member about to change.
  void memberChanging(BusinessObject* owner, const MemberInfo& member) override;

  // Writes every change of the dirty list in one transaction, turns
  // temporary ids into database numbers and runs CompleteUpdate. On
  // failure the database and the objects stay as they were (PersistError).
  // Each changed row is first checked to still hold what this program last
  // read for the members it changes, each row to delete for its values
  // (SaveConflict otherwise); only changed
  // members are written, and no row may be left pointing at a deleted one.
  void UpdateDatabase();
  // How long a save waits for a lock another connection holds before it
  // fails: SQLite's busy timeout as Qt opens a file, and the PostgreSQL
  // save's lock_timeout.
  static constexpr int kLockWaitMs = 5000;
  void updateDatabase() { UpdateDatabase(); }
  // The save path of programs: saves; when only changes the mapper can
  // take back stand in the way (SaveConflict::canTakeBack), asks
  // `dropVanished` with the conflict and, on yes, takes them back and saves
  // the rest. False when the user said no; other failures are raised.
  bool SaveDroppingVanished(const std::function<bool(const SaveConflict&)>& dropVanished);
  // Forgets objects whose rows other programs deleted: unlinked, gone from
  // memory, nothing of them written.
  void forgetVanished(const std::vector<BusinessObject*>& objects);
  // Takes back what the conflict refuses: vanished objects are forgotten; a
  // refused deletion (a link to the object, or a change of its row) is undone (the objects deleted with it
  // are read again and links cleared by it restored); a new object linked to an object no longer stored is
  // deleted, a stored one gets its last saved link back.
  void takeBack(const SaveConflict& conflict);

  // Reads the rows of `objects` again: values and links other programs
  // wrote replace what memory holds, this program's unsaved changes to
  // them are dropped, and objects whose rows are gone are forgotten. New
  // objects and deletions not yet saved are left alone.
  void reread(const std::vector<BusinessObject*>& objects);
  // The number the stored single link `member` of `owner` held when last
  // read or saved (also after a deletion cleared it in memory); 0 for none.
  qint64 storedLink(BusinessObject* owner, const MemberInfo& member) const;
  // Reads again what memory holds of the database: every stored object
  // without unsaved changes, the links and extents already read (so rows
  // other programs added come in, and rows they deleted go). Objects with
  // unsaved changes keep them.
  void refresh();

  // A commit whose answer was lost with a connection that could not be
  // opened again: whether it landed is found out by the next save (or
  // settleCommit) before anything else is written.
  bool commitOutcomeUnknown() const;
  // Finds out, over a new connection, whether the commit whose answer was
  // lost landed, and makes the objects say so. PersistError (nothing
  // written) while the database cannot be reached.
  void settleCommit();

  // Rows of `cls`'s extent chosen by an SQL condition over the class's
  // columns (`where` with `?` placeholders bound to `values` in order);
  // loads them and answers them in BOLD_ID order. Used by the OCL
  // translation; callers never paste values into `where`. `with`, when
  // given, is the statement's WITH clause ("WITH ..."), its values first
  // in `values`. With a `range`, the numbers of the rows are selected first
  // and the rows then read in ranges of that many; `onRange`, when given,
  // is told after each range the rows read and found so far (over the
  // tables read) and answers false to read no further (the rows read so far
  // are returned).
  std::vector<BusinessObject*> selectWhere(
      const ClassInfo& cls, const QString& where, const QVariantList& values, const QString& with = QString(),
      int range = 0, const std::function<bool(qsizetype read, qsizetype total)>& onRange = {});

  // Read statements run since the mapper was made (reads of objects,
  // links and members; not the opening, not saves).
  qint64 readStatements() const;
  // Objects with values kept aside from memory (read before a change, or a
  // row memory cannot follow): memory the mapper holds beyond the objects.
  qsizetype keptSnapshots() const;

  // One user action's reads (a search), while one lives: on SQLite they
  // share one read transaction (one snapshot, not a transaction opened per
  // statement), and a member one object wants is read at once for the
  // objects the same statement read with it, which will want it next.
  // Outside one, members are read for the one object asked (a tree shows
  // only what is opened). Nests; a save inside one ends the transaction.
  class ReadAction {
   public:
    explicit ReadAction(PersistenceMapper& mapper);
    ~ReadAction();
    ReadAction(const ReadAction&) = delete;
    ReadAction& operator=(const ReadAction&) = delete;

   private:
    PersistenceMapper& mapper_;
  };

 private:
  std::unique_ptr<mapping::Parts> parts_;
};

}  // namespace bo

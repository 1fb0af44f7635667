#pragma once
// The process-wide stack of named, nested transactions over the object
// system's undo. Closing the outermost level writes every change to the
// database (commit) or throws them all away (rollback); an inner level keeps
// or undoes only its own changes. Main thread only. It asks the user only
// through the questions it is given (the process-wide stack: the catalogue's
// askWarning entry).
#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "catalogue/CatalogueServices.h"  // Ask
#include "platform/base/Error.h"
#include "platform/objsys/ObjectSystem.h"

namespace bo {
class PersistenceMapper;
class SaveConflict;
}  // namespace bo

namespace catalogue {

// The objects first changed inside one level (not owned).
class TTransactionInfo {
 public:
  std::vector<bo::BusinessObject*> DirtyObjects;
};

class TUndoManager {
 public:
  // Switches the system's undo recording on. Without a mapper nothing is
  // written to a database; the data module hands its mapper over at start.
  // `dropVanished` is asked whether to drop the changes of rows another
  // program deleted when they stand in the way of a save; without it they
  // are never dropped.
  explicit TUndoManager(bo::ObjectSystem& system, bo::PersistenceMapper* mapper = nullptr,
                        Ask dropVanished = {});
  ~TUndoManager();  // switches undo recording off
  TUndoManager(const TUndoManager&) = delete;
  TUndoManager& operator=(const TUndoManager&) = delete;

  bo::ObjectSystem& System() const { return system_; }
  bo::PersistenceMapper* Mapper() const { return mapper_; }
  void SetMapper(bo::PersistenceMapper* mapper) { mapper_ = mapper; }

  // Named levels, innermost first.
  const std::vector<std::pair<QString, TTransactionInfo>>& Levels() const { return levels_; }
  // Number of open levels minus one: -1 when none is open.
  int Level() const { return int(levels_.size()) - 1; }

  // Opens a level; with none open, pending changes are saved first (a failed
  // save opens nothing and raises the mapper's error).
  void BeginTransaction(const QString& name);
  // Closes the innermost level keeping its changes; closing the outermost
  // saves them. When that save fails the level stays open and the objects
  // stay as they were, so the caller can retry or roll back; the error is raised.
  void CommitTransaction();
  // Closes the innermost level undoing its changes; closing the outermost
  // also discards whatever is not saved.
  void RollbackTransaction();
  // Writes every pending change, whatever level is open. Changes other
  // users' changes refuse (rows they deleted, a deletion their links
  // refuse, a link to an object they deleted) are taken back when the
  // dropVanished question says yes, and the rest is saved; else the
  // conflict is raised in the user's words and nothing is saved. While
  // nobody is asked (SavesWithoutUser) they are taken back unasked, the
  // rest is saved and ChangesTakenBack raised once the stack is in order.
  void UpdateDatabase();
  // The same before an action begins (the outermost level opens): a
  // ChangesTakenBack then also says that the action was not done.
  void SaveBeforeAction();
  // The innermost level's list: the dirty objects no outer level holds.
  void CollectChanges();
  // Before an editor closes without OK: true when nothing was changed in the
  // innermost level or RollbackUnasked lives, else `ask`'s answer to
  // RollbackQuestion().
  bool ConfirmRollback(const Ask& ask);
  // The message ConfirmRollback shows for the innermost level's changes.
  QString RollbackQuestion();

 private:
  void popLevel();
  // The save of UpdateDatabase; what was taken back unasked, in the
  // user's words ("" when nothing).
  QString save(const char* takenBackText);

  bo::ObjectSystem& system_;
  bo::PersistenceMapper* mapper_;
  Ask dropVanished_;
  std::vector<std::pair<QString, TTransactionInfo>> levels_;
  // Per level, innermost first: the undo blocks there were before it began.
  // A committed inner level leaves its block behind; rolling back the level
  // around it undoes that block too.
  std::vector<int> blocksBefore_;
  int checkPoints_ = 0;
  bool savedInsideLevel_ = false;
};

// A save that met other users' saved changes with nobody to ask: the
// changes they refuse were taken back as at close and the rest was saved;
// the message says which, in the user's words.
class ChangesTakenBack : public veltrano::Error {
 public:
  using veltrano::Error::Error;
};

// While one lives (a client's request is answered), no save asks about
// other users' saved changes: what they refuse is taken back as at close
// and said by ChangesTakenBack. A dialog open meanwhile is a user's
// window, whose saves ask as always.
class SavesWithoutUser {
 public:
  SavesWithoutUser();
  ~SavesWithoutUser();
  SavesWithoutUser(const SavesWithoutUser&) = delete;
  SavesWithoutUser& operator=(const SavesWithoutUser&) = delete;
};
// A save now asks nobody.
bool SavingWithoutUser();

// While one lives, windows closed as cancelled roll their changes back
// without asking (ConfirmRollback says yes): nobody is there to answer.
class RollbackUnasked {
 public:
  RollbackUnasked();
  ~RollbackUnasked();
  RollbackUnasked(const RollbackUnasked&) = delete;
  RollbackUnasked& operator=(const RollbackUnasked&) = delete;
};

// The process-wide manager over the system the data module set; created on
// first use. Null while no system is set. It asks about vanished rows
// through catalogueServices().askWarning.
void SetUndoSystem(bo::ObjectSystem* system, bo::PersistenceMapper* mapper);
TUndoManager* GetUndoManager();

// Unit-level entries on the process-wide manager (nothing without one).
void BeginTransaction(const QString& name = {});
void CommitTransaction();
void RollbackTransaction();
void UpdateDatabase();
void SaveBeforeAction();
// Saves every change when no transaction (of the stack or of the object
// system) is open; nothing while no catalogue is handed over.
void SaveChanges();

// Opens a level for a window that closes it (an editor commits or rolls it
// back); when the window fails before it does, the level is rolled back here,
// so no level stays open and saving never stops for the rest of the session.
class TransactionForWindow {
 public:
  explicit TransactionForWindow(bool open = true);
  ~TransactionForWindow();
  TransactionForWindow(const TransactionForWindow&) = delete;
  TransactionForWindow& operator=(const TransactionForWindow&) = delete;

 private:
  int level_;  // the level before the window's
};

// A window's own level, the steps every such window takes: open() when it
// shows (inside whatever level is open), commit() on OK (closing the
// outermost saves; a save that fails leaves the level open and raises, so
// the window stays and a cancel can still roll it back), confirmRollback()
// then rollback() on cancel. Destroyed with the level still open, it rolls
// it back without throwing. A window that runs in its caller's level
// adopt()s it: OK and cancel close it, but destruction leaves it to the
// caller. Nothing happens while no catalogue is handed over.
class WindowLevel {
 public:
  WindowLevel() = default;
  ~WindowLevel();
  WindowLevel(const WindowLevel&) = delete;
  WindowLevel& operator=(const WindowLevel&) = delete;

  // Opens the window's level; nothing while one of its own is open.
  void open(const QString& name = {});
  // Takes the innermost open level as the window's (nothing when none is).
  void adopt();
  // The window's level is still on the stack.
  bool isOpen() const;
  // The window opened that level itself (not adopted).
  bool owned() const { return owned_ && isOpen(); }
  // Before a cancel: true when no level is open here or nothing changed in
  // the innermost level, else `ask`'s answer to the rollback question.
  bool confirmRollback(const Ask& ask) const;
  // Close the level (and any left open inside it) keeping or undoing the changes.
  void commit();
  void rollback();
  void close(bool ok) { ok ? commit() : rollback(); }

 private:
  int level_ = -1;  // the window's level on the stack; -1 none
  bool owned_ = false;
};

// The save path of a window: writes every change of `mapper`'s system;
// when changes other users' changes refuse stand in the way (rows they
// deleted, a deletion their links refuse, a link to an object they
// deleted), asks `ask` whether to take those back and save the rest. False
// when it said no (nothing saved); other failures are raised
// (bo::PersistError; a conflict in the user's words).
bool SaveAskingAboutVanished(bo::PersistenceMapper& mapper, const Ask& ask);
// The question asked for such a conflict; rows never read are read through
// `mapper` for their names.
QString VanishedQuestion(const bo::SaveConflict& conflict, bo::PersistenceMapper* mapper = nullptr);

// Some changed object counts as an unsaved change (DirtyStatus 0).
bool HasUnsavedChanges(bo::ObjectSystem& system);
// Some changed object is of exactly one of the classes.
bool HasDirtyObjectOfClasses(bo::ObjectSystem& system, const std::vector<const bo::ClassInfo*>& classes);
// True when nothing would be lost, else `ask`'s answer to whether to drop
// the unsaved changes.
bool ConfirmDiscardChanges(bo::ObjectSystem& system, const Ask& ask);

}  // namespace catalogue

/*
 * Keeps a stack of nested transactions over the object system's undo blocks and saves changed
 * objects through the mapper. Opening the outermost level saves first, inner commits only drop
 * their level, and the outermost commit writes to the database; a rollback undoes blocks back to
 * the count noted when the level began. All saves of the manager pass through save(), which
 * settles conflicts over vanished objects. One manager per process is made on demand for the
 * system given to SetUndoSystem, and the free functions and window guards work on it.
 */
#include "catalogue/UndoManager.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "catalogue/SaveConflictText.h"
#include "catalogue/SectionTexts.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/ui/Commands.h"

namespace catalogue {

namespace {

// A save that takes vanished objects back where `drop` agrees; a conflict
// it raises reads in the catalogue's words.
bool saveTelling(bo::PersistenceMapper& mapper, const std::function<bool(const bo::SaveConflict&)>& drop) {
  try {
    return mapper.SaveDroppingVanished(drop);
  } catch (const bo::SaveConflict& e) {
    // The items travel along unchanged, because save() still sorts them by reason and object after
    // the text has been replaced.
    throw bo::SaveConflict(ConflictMessage(e, &mapper), e.items());
  }
}

// Classes are matched exactly, so a derived class counts for a section only when it is listed
// itself.
struct Section {
  const char* caption;
  std::vector<const bo::ClassInfo*> classes;
};

// The sections of the rollback question, in the order they are listed.
const std::vector<Section>& sections() {
  static const std::vector<Section> s = {
      {rs::SectionMaterials,
       {&TMaterial::staticClassInfo(), &TMaterialGroup::staticClassInfo(),
        &TSubstitution::staticClassInfo()}},
      {rs::SectionShapes, {&TShape::staticClassInfo(), &TShapeGroup::staticClassInfo()}},
      {rs::SectionProcessings, {&TProcessing::staticClassInfo(), &TProcessingGroup::staticClassInfo()}},
      {rs::SectionDocuments,
       {&TGOST_Mat::staticClassInfo(), &TGOST_SORT::staticClassInfo(), &TGOST_TU::staticClassInfo(),
        &TGost_Proc::staticClassInfo(), &TFieldDef::staticClassInfo()}},
      {rs::SectionSortaments,
       {&TSortament::staticClassInfo(), &TTypoSizeValue::staticClassInfo(),
        &TDefinedSizeDef::staticClassInfo(), &TDefinedSizeValue::staticClassInfo(),
        &TSortamentMaterial::staticClassInfo()}},
      {rs::SectionSortamentInstances, {&TSortamentEx::staticClassInfo()}},
      {rs::SectionContexts, {&TContext::staticClassInfo(), &TContextGroup::staticClassInfo()}},
      {rs::SectionPropertyValues, {&TProperties::staticClassInfo(), &TPropValue::staticClassInfo()}},
      {rs::SectionProperties,
       {&TPropDef::staticClassInfo(), &TPropDefGroup::staticClassInfo(),
        &TPropDefEnumItem::staticClassInfo()}},
      {rs::SectionCodification,
       {&TCodificationCode::staticClassInfo(), &TCodificationObject::staticClassInfo(),
        &TCodificationObjectCode::staticClassInfo(), &TCodificationTSV::staticClassInfo(),
        &TCodificationObjectInTable::staticClassInfo(), &TCodificationAttribute::staticClassInfo(),
        &TCodificationAttributeItem::staticClassInfo(), &TCodificationTemplate::staticClassInfo(),
        &TCodificationTemplateItem::staticClassInfo(), &TCodificationTable::staticClassInfo(),
        // The codifier's groups too: their editor's question names a section.
        &TCodificationGroup::staticClassInfo()}},
      {rs::SectionCategories,
       {&TCategories::staticClassInfo(), &TAdmCategory::staticClassInfo(),
        &TAdmCategoryGroup::staticClassInfo()}},
  };
  return s;
}

// Compares the addresses of the class descriptions; an object of a subclass does not match its
// base class.
bool ofExactClass(const bo::BusinessObject* o, const std::vector<const bo::ClassInfo*>& classes) {
  return std::find(classes.begin(), classes.end(), &o->classInfo()) != classes.end();
}

// Counters, not flags, so that guards may nest: the state ends only when the outermost guard is
// gone.
int withoutUser = 0;
int rollbackUnasked = 0;

}  // namespace

RollbackUnasked::RollbackUnasked() { ++rollbackUnasked; }
RollbackUnasked::~RollbackUnasked() { --rollbackUnasked; }

SavesWithoutUser::SavesWithoutUser() { ++withoutUser; }
SavesWithoutUser::~SavesWithoutUser() { --withoutUser; }
// An open dialog means somebody is there to answer, so the question about vanished objects is
// asked even under a SavesWithoutUser guard.
bool SavingWithoutUser() { return withoutUser > 0 && !uikit::DialogsOpen(); }

TUndoManager::TUndoManager(bo::ObjectSystem& system, bo::PersistenceMapper* mapper, Ask dropVanished)
    : system_(system), mapper_(mapper), dropVanished_(std::move(dropVanished)) {
  system_.undoHandler().setEnabled(true);
}

TUndoManager::~TUndoManager() { system_.undoHandler().setEnabled(false); }

// ChangesTakenBack is raised after save() has returned normally: it reports changes given up
// without asking, not a save that was refused.
void TUndoManager::UpdateDatabase() {
  if (const QString back = save(rs::ConflictTakenBack); !back.isEmpty()) throw ChangesTakenBack(back);
}

void TUndoManager::SaveBeforeAction() {
  if (const QString back = save(rs::ConflictTakenBackBeforeAction); !back.isEmpty())
    throw ChangesTakenBack(back);
}

// Returns the text about changes taken back without asking, or an empty string when there is
// nothing to tell or no mapper. A conflict over vanished objects goes to the callback, which
// agrees, asks or declines; other conflicts arrive as exceptions.
QString TUndoManager::save(const char* takenBackText) {
  if (!mapper_) return {};
  std::optional<bo::SaveConflict> declined;
  QStringList takenBack;
  bool saved = false;
  try {
    saved = saveTelling(*mapper_, [this, &declined, &takenBack](const bo::SaveConflict& e) {
      // Nobody to ask: taken back as at close, and said afterwards.
      if (SavingWithoutUser()) {
        takenBack << ConflictLines(e, mapper_);
        return true;
      }
      // Without a question handler the answer counts as no. The conflict is kept in declined,
      // because the callback can hand back only a bool and the error is raised once the mapper has
      // returned.
      if (dropVanished_ && dropVanished_(VanishedQuestion(e, mapper_))) return true;
      declined = e;
      return false;
    });
  } catch (const bo::SaveConflict& e) {
    // A value another user saved would refuse every later save of the
    // object: outside any level its row is read again, and the user may
    // change it anew.
    std::vector<bo::BusinessObject*> changed;
    for (const bo::SaveConflict::Item& i : e.items())
      if (i.reason == bo::SaveConflict::Reason::Changed && i.object) changed.push_back(i.object);
    // Inside a level, or when no item names a changed object, there is nothing to read again here
    // and the conflict goes on as it came.
    if (!levels_.empty() || changed.empty()) throw;
    mapper_->reread(changed);
    throw bo::SaveConflict(e.message() + QStringLiteral("\n\n") + QString::fromUtf8(rs::ConflictReadAgain),
                           e.items());
  }
  // The level stays open as on any failed save.
  if (!saved && declined) throw bo::SaveConflict(ConflictMessage(*declined, mapper_), declined->items());
  // Undoing after this cannot bring the database back with the objects.
  if (saved && !levels_.empty()) savedInsideLevel_ = true;
  if (takenBack.isEmpty()) return {};
  // Line breaks are put in before the object lines are, so a "||" within those lines is left
  // alone.
  return core::FormatMsg(core::FixLineBreaks(QString::fromUtf8(takenBackText)), {takenBack.join(u'\n')});
}

void TUndoManager::BeginTransaction(const QString& name) {
  // Both steps must come before the new level is inserted. CollectChanges fills the front level,
  // so the changes made so far are booked to the enclosing one; a save that fails leaves no level
  // behind, and one that succeeds does not set savedInsideLevel_.
  if (levels_.empty())
    SaveBeforeAction();  // the outermost level starts from a saved state
  else
    CollectChanges();
  levels_.insert(levels_.begin(), {name, TTransactionInfo()});
  // Newest first, in step with levels_. The count is taken before the check point is set, so it
  // describes the state the rollback has to reach.
  blocksBefore_.insert(blocksBefore_.begin(), system_.undoHandler().blockCount());
  system_.undoHandler().setCheckPoint(QStringLiteral("transaction %1").arg(++checkPoints_));
}

void TUndoManager::CommitTransaction() {
  if (levels_.empty()) return;
  if (levels_.size() == 1) {
    // Saved before the level goes: a failed save leaves it open, with the
    // objects and their undo as they were.
    const QString back = save(rs::ConflictTakenBack);
    // From here on the level is closed and its undo blocks are dropped; ChangesTakenBack comes
    // last so that the caller finds this done when it is raised.
    popLevel();
    savedInsideLevel_ = false;
    system_.undoHandler().clearAllBlocks();
    if (!back.isEmpty()) throw ChangesTakenBack(back);
    return;
  }
  // An inner commit saves nothing and keeps its undo blocks, so a rollback of the enclosing level
  // can still undo this work.
  popLevel();
}

void TUndoManager::popLevel() {
  levels_.erase(levels_.begin());
  blocksBefore_.erase(blocksBefore_.begin());
}

void TUndoManager::RollbackTransaction() {
  if (levels_.empty()) return;
  // Read before popLevel removes it. With 3 blocks at the start and 5 now, the loop undoes two; it
  // also stops when undoLatest reports that it could not undo.
  const int before = blocksBefore_.front();
  popLevel();
  bo::UndoHandler& handler = system_.undoHandler();
  while (handler.blockCount() > before && handler.undoLatest()) {
  }
  // After an inner rollback the outer level is still open, so the dirty marks, the remaining
  // blocks and savedInsideLevel_ are left for it.
  if (!levels_.empty()) return;
  // What is left dirty now equals what was saved when the level began, but
  // only when every block was undone and nothing was saved meanwhile;
  // otherwise the objects stay dirty, so memory never silently disagrees
  // with the database.
  const bool restored = handler.blockCount() <= before && !savedInsideLevel_;
  savedInsideLevel_ = false;
  if (restored) {
    // Works on a copy, so that markClean cannot disturb the list being walked. New and deleted
    // objects keep their state.
    const std::vector<bo::BusinessObject*> dirty = system_.dirtyObjects();
    for (bo::BusinessObject* o : dirty)
      if (o && !o->isNew() && !o->isDeleted()) system_.markClean(o);
  }
  system_.undoHandler().clearAllBlocks();
}

// Rebuilds the innermost level's list from the objects dirty now, leaving out those already booked
// to an outer level. If A was dirty when the inner level opened and B became dirty after it, the
// inner list holds only B.
void TUndoManager::CollectChanges() {
  if (levels_.empty()) return;
  auto& own = levels_.front().second.DirtyObjects;
  own.clear();
  for (bo::BusinessObject* o : system_.dirtyObjects()) {
    if (!o) continue;
    const bool outer = std::any_of(levels_.begin() + 1, levels_.end(), [o](const auto& level) {
      const auto& l = level.second.DirtyObjects;
      return std::find(l.begin(), l.end(), o) != l.end();
    });
    if (!outer) own.push_back(o);
  }
}

// Reads the list CollectChanges last made, so that must run first, as ConfirmRollback does. Each
// round feeds the text so far back in as the first argument, and only changed sections are
// numbered: changes in materials and documents give 1 and 2.
QString TUndoManager::RollbackQuestion() {
  QString text = QString::fromUtf8(rs::ChangedSectionsHeading);
  int counter = 0;
  // With no level open there are no changes of a level to list.
  static const std::vector<bo::BusinessObject*> none;
  const auto& own = levels_.empty() ? none : levels_.front().second.DirtyObjects;
  for (const Section& s : sections()) {
    const bool changed = std::any_of(own.begin(), own.end(), [&s](bo::BusinessObject* o) {
      return o->DirtyStatus == 0 && ofExactClass(o, s.classes);
    });
    if (changed)
      text = core::FormatMsg(QStringLiteral("%s||%d. \"%s\""),
                             {text, QString::number(++counter), QString::fromUtf8(s.caption)});
  }
  text += QStringLiteral("||") + QString::fromUtf8(core::rs::DiscardChanges);
  return core::FixLineBreaks(text);
}

// True means the rollback may go ahead. That holds without asking when no level is open, a
// RollbackUnasked guard lives or the level has no changes of its own; with changes and no handler
// the answer is no.
bool TUndoManager::ConfirmRollback(const Ask& ask) {
  if (levels_.empty() || rollbackUnasked > 0) return true;
  CollectChanges();
  if (levels_.front().second.DirtyObjects.empty()) return true;
  return ask && ask(RollbackQuestion());
}

// ---------------------------------------------------------------- process-wide

namespace {

struct UndoState {
  bo::ObjectSystem* system = nullptr;
  bo::PersistenceMapper* mapper = nullptr;
  std::unique_ptr<TUndoManager> manager;
};

UndoState& state() {
  static UndoState s;
  return s;
}

}  // namespace

void SetUndoSystem(bo::ObjectSystem* system, bo::PersistenceMapper* mapper) {
  UndoState& s = state();
  // The manager holds a reference to its system, so it cannot outlive a switch. Its destructor
  // still calls the old system's undo handler, hence the old system must be alive at this point.
  if (s.system != system) s.manager.reset();
  s.system = system;
  s.mapper = mapper;
  if (s.manager) s.manager->SetMapper(mapper);
}

TUndoManager* GetUndoManager() {
  UndoState& s = state();
  if (!s.manager && s.system)
    s.manager = std::make_unique<TUndoManager>(*s.system, s.mapper, [](const QString& question) {
      const Ask& ask = catalogueServices().askWarning;
      return ask && ask(question);
    });
  return s.manager.get();
}

void BeginTransaction(const QString& name) {
  if (auto* m = GetUndoManager()) m->BeginTransaction(name);
}
void CommitTransaction() {
  if (auto* m = GetUndoManager()) m->CommitTransaction();
}
void RollbackTransaction() {
  if (auto* m = GetUndoManager()) m->RollbackTransaction();
}
void UpdateDatabase() {
  if (auto* m = GetUndoManager()) m->UpdateDatabase();
}
void SaveBeforeAction() {
  if (auto* m = GetUndoManager()) m->SaveBeforeAction();
}
// Notes the depth before any level is opened, so that the destructor rolls back whatever was
// opened above it, including levels left by nested calls.
TransactionForWindow::TransactionForWindow(bool open) {
  TUndoManager* m = GetUndoManager();
  level_ = m ? m->Level() : -1;
  if (open) BeginTransaction();
}

TransactionForWindow::~TransactionForWindow() {
  TUndoManager* m = GetUndoManager();
  // An exception leaving a destructor would end the program, so a failed rollback is only logged.
  try {
    while (m && m->Level() > level_) m->RollbackTransaction();
  } catch (const std::exception& e) {
    qWarning("rolling back a window's transaction failed: %s", e.what());
  }
}

WindowLevel::~WindowLevel() {
  // An adopted level belongs to whoever opened it and is left open here.
  if (!owned_) return;
  try {
    rollback();
  } catch (const std::exception& e) {
    qWarning("rolling back a window's level failed: %s", e.what());
  }
}

void WindowLevel::open(const QString& name) {
  TUndoManager* m = GetUndoManager();
  if (!m || isOpen()) return;
  // Comes before the fields are set: if the save at the outermost level raises, this object still
  // counts as not open.
  m->BeginTransaction(name);
  level_ = m->Level();
  owned_ = true;
}

void WindowLevel::adopt() {
  const TUndoManager* m = GetUndoManager();
  if (!m || m->Level() < 0) return;
  level_ = m->Level();
  owned_ = false;
}

// Deeper levels opened on top keep this one open; once the stack has shrunk below level_, it reads
// as closed even if somebody else closed it.
bool WindowLevel::isOpen() const {
  const TUndoManager* m = GetUndoManager();
  return level_ >= 0 && m && m->Level() >= level_;
}

bool WindowLevel::confirmRollback(const Ask& ask) const {
  return !isOpen() || GetUndoManager()->ConfirmRollback(ask);
}

void WindowLevel::commit() {
  // Levels still open above this one are committed first, until its own is gone. isOpen() is false
  // without a manager, so m is not used when null.
  TUndoManager* m = GetUndoManager();
  // A failed save raises here with the level still open and level_ kept.
  while (isOpen()) m->CommitTransaction();
  level_ = -1;
}

void WindowLevel::rollback() {
  TUndoManager* m = GetUndoManager();
  while (isOpen()) m->RollbackTransaction();
  level_ = -1;
}

void SaveChanges() {
  UndoState& s = state();
  // Nothing while a level of the stack or an in-memory transaction is open.
  if (!s.system || !s.system->hasDirtyObjects() || s.system->undoHandler().inTransaction()) return;
  if (auto* m = GetUndoManager(); m && m->Level() < 0) m->UpdateDatabase();
}

// Unlike TUndoManager::save, a refusal raises no error of its own here; the caller gets the
// mapper's result.
bool SaveAskingAboutVanished(bo::PersistenceMapper& mapper, const Ask& ask) {
  return saveTelling(mapper, [&ask, &mapper](const bo::SaveConflict& e) {
    return ask && ask(VanishedQuestion(e, &mapper));
  });
}

QString VanishedQuestion(const bo::SaveConflict& conflict, bo::PersistenceMapper* mapper) {
  return ConflictQuestion(conflict, mapper);
}

bool HasUnsavedChanges(bo::ObjectSystem& system) {
  const auto& dirty = system.dirtyObjects();
  return std::any_of(dirty.begin(), dirty.end(),
                     [](bo::BusinessObject* o) { return o && o->DirtyStatus == 0; });
}

// Takes any dirty object of these exact classes, without the DirtyStatus test that
// HasUnsavedChanges makes.
bool HasDirtyObjectOfClasses(bo::ObjectSystem& system, const std::vector<const bo::ClassInfo*>& classes) {
  const auto& dirty = system.dirtyObjects();
  return std::any_of(dirty.begin(), dirty.end(),
                     [&classes](bo::BusinessObject* o) { return o && ofExactClass(o, classes); });
}

// Without a handler, unsaved changes are not given up: the answer is false.
bool ConfirmDiscardChanges(bo::ObjectSystem& system, const Ask& ask) {
  if (!HasUnsavedChanges(system)) return true;
  return ask && ask(core::Msg(core::rs::DiscardChanges));
}

}  // namespace catalogue

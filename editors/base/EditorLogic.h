#pragma once
// What every catalogue editor shares, without widgets: the caption by edit
// mode, the OK rule on the name, which controls are live in which mode, the
// warning on leaving the name, the close query with the rollback question,
// and commit or rollback when the dialog closes. A kind's editor derives
// from it and adds its own values through the hooks.
#include <QString>

#include "catalogue/UndoManager.h"
#include "core/Messages.h"

class TNameAbleObject;

namespace editors {

// Whose transaction the editor runs in.
enum class EditorTransaction {
  // The caller opened a level; OK commits it, cancel rolls it back. When no
  // level is open (a request of an automation client), the editor opens one
  // of its own, so that cancel undoes what the dialog changed.
  Caller,
  // None at all: the object changes in memory and is saved with the
  // caller's next save.
  None,
  // As None, except that an editable access tab gets a level of its own
  // (inside the caller's when one is open): its category changes reach
  // further than the object, and cancel must undo them (groups).
  AccessTab,
};

// Name lengths an editor accepts (trimmed).
inline constexpr int kNameMin = 1;
inline constexpr int kNameMax = 255;

class EditorLogic {
 public:
  EditorLogic(int mode, TNameAbleObject* object, EditorTransaction transaction = EditorTransaction::Caller);
  virtual ~EditorLogic();
  EditorLogic(const EditorLogic&) = delete;
  EditorLogic& operator=(const EditorLogic&) = delete;

  int mode() const { return mode_; }
  bool infoMode() const { return mode_ == core::EditInfo; }
  TNameAbleObject* object() const { return object_; }
  EditorTransaction transaction() const { return transaction_; }

  // The edit mode's caption.
  QString caption() const;

  // Edits are writable and browse buttons live outside information mode.
  bool editsEnabled() const { return !infoMode(); }
  // Actions on sub-objects and links (add a substitute, remove a document):
  // only in editing mode of the main window and outside information mode.
  bool subObjectActionsEnabled() const;

  // What the controls hold; the object changes only at OK.
  void setName(const QString& name) { name_ = name; }
  const QString& name() const { return name_; }
  void setDescription(const QString& text) { description_ = text; }
  const QString& description() const { return description_; }

  // The name, trimmed, has 1 to 255 characters.
  bool nameValid() const;
  // OK is enabled outside information mode with a valid name.
  virtual bool okEnabled() const;

  // The access tab shows outside add mode for kinds that have one and
  // objects whose class can carry categories; a failure deciding it hides it.
  bool accessTabVisible() const;
  // Kinds whose editor never shows the access tab answer false.
  virtual bool kindHasAccessTab() const { return true; }
  // Kinds whose access tab shows in add mode as well.
  virtual bool accessTabWhenAdding() const { return false; }

  // The name edit lost the focus. Unless the focus went to cancel, a name
  // out of range is warned about; true when the focus must go back to it.
  bool leaveName(bool towardCancel);

  // Before the dialog shows: opens the editor's own level when it needs one
  // and reads name and description from the object.
  void open();
  // OK: writes the trimmed name, the description and the kind's values,
  // then sets the OK flag. In information mode it writes nothing.
  void ok();
  bool okFlag() const { return okFlag_; }
  // Whether the dialog may close now (mode 2 always; after OK unless the
  // kind's check fails; else after the rollback question).
  bool closeQuery();
  // The dialog closes: the kind's follow-up and commit after OK, rollback
  // without it; nothing in information mode.
  void close();
  // Whether this editor opened the level it commits or rolls back.
  bool ownsLevel() const { return level_.owned(); }

 protected:
  // Name and description read at opening, from the object; a kind whose
  // object is no TNameAbleObject (none is given) reads its own.
  virtual void readNameAndDescription();
  // The kind's values written at OK, after name and description (with no
  // object given, the kind writes them all).
  virtual void writeValues() {}
  // A kind that checks a value when the dialog closes after OK; a failure
  // shows its message and returns false, and the dialog stays open.
  virtual bool checkAtClose() { return true; }
  // Follow-up work after OK, before the commit.
  virtual void afterOk() {}
  // After OK, once the commit is done.
  virtual void afterCommit() {}
  // After a cancel, once the rollback (if any) is done.
  virtual void afterCancel() {}
  // Whether a cancel may close an editor that runs in no level of the
  // caller's (nothing to roll back; a kind may ask first).
  virtual bool confirmCancelWithoutLevel() { return true; }
  // Before the rollback question of a cancel inside the editor's level: a
  // kind whose typed fields count as changes writes them into the object.
  virtual void writeTypedBeforeCancel() {}

 private:
  int mode_;
  TNameAbleObject* object_;
  EditorTransaction transaction_;
  QString name_;
  QString description_;
  bool okFlag_ = false;
  // The caller's level, or the one the editor opened itself.
  catalogue::WindowLevel level_;
  bool closed_ = false;
};

}  // namespace editors

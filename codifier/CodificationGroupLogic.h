#pragma once
// The rules of the group editor: its level of the transaction stack in the
// add and change modes, the group made at once when adding, "O&K" while a
// name and a code are given, a code unique on the chosen level (the root
// level with "Корневая группа"), and the commit or rollback at closing.
// No widgets.
#include <QString>

#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"

class TCodificationGroup;

namespace codifier {

class CodificationGroupLogic {
 public:
  // Modes 0 add, 1 change, 2 information. Opens the level (modes 0 and 1)
  // and, adding, makes the group inside it.
  CodificationGroupLogic(const catalogue::Session& session, int mode, TCodificationGroup* group,
                         TCodificationGroup* parent);
  // A level still open is rolled back.
  ~CodificationGroupLogic();
  CodificationGroupLogic(const CodificationGroupLogic&) = delete;
  CodificationGroupLogic& operator=(const CodificationGroupLogic&) = delete;

  int Mode() const { return mode_; }
  bool InfoMode() const { return mode_ == 2; }
  QString Caption() const;
  TCodificationGroup* Group() const { return group_; }
  TCodificationGroup* Parent() const { return parent_; }
  QString Name() const;
  QString Code() const;
  QString Description() const;
  // "Корневая группа": ticked without parent; fixed in information mode
  // and for a root group being changed.
  bool RootChecked() const { return parent_ == nullptr; }
  bool RootEnabled() const;
  bool NotesEnabled() const { return mode_ != 0; }
  bool OkEnabled(const QString& name, const QString& code) const;

  // "O&K": false (and the box) when the level holds the code already.
  bool Ok(const QString& name, const QString& code, const QString& description, bool root);
  // Closing without OK: whether the user lets the changes go.
  bool CloseQuery() const;
  // The level committed after OK, else rolled back; the result: the group,
  // none after a cancel in modes 0 and 1.
  TCodificationGroup* Close();
  void ShowNotes();

 private:
  catalogue::Session session_;
  int mode_;
  TCodificationGroup* group_;
  TCodificationGroup* parent_;
  bool ok_ = false;
  catalogue::WindowLevel level_;
};

}  // namespace codifier

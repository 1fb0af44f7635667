/*
 * Holds the state of one run over a tree of groups and leaves and decides what may be done with
 * the selected element. The run begins with open(); setSelected() then feeds in the selection, and
 * the visible and enabled tests combine it with the operation flags and the editing mode. Commands
 * test their own condition again before they act, so a caller need not have asked first. A pending
 * cut waits in cut_ from cutSelected() until paste() moves it or something drops it. The run ends
 * in close(), which finishes the level before the callback hears of it.
 */
#include "properties/managers/TreeManagerLogic.h"

#include "catalogue/UndoManager.h"
#include "core/Messages.h"
#include "editors/base/AddLogic.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/Commands.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace properties {

std::vector<bo::BusinessObject*> GroupsAbove(bo::BusinessObject* element) {
  std::vector<bo::BusinessObject*> path;
  auto* e = dynamic_cast<TAbsTreeElement*>(element);
  // Each parent goes in at the front while the loop climbs, which puts the root first. The element
  // itself is left out, and a null or foreign object gives an empty path.
  for (TAbsTreeNode* g = e ? e->Get_partOf() : nullptr; g; g = g->Get_partOf()) path.insert(path.begin(), g);
  return path;
}

TreeManagerLogic::TreeManagerLogic(const catalogue::Session& session, int operations,
                                   bo::BusinessObject* start, ManagerCallback callback)
    : session_(session),
      operations_(operations),
      start_(start),
      callback_(std::move(callback)),
      result_(start) {}

TreeManagerLogic::~TreeManagerLogic() = default;

bool TreeManagerLogic::editing() const { return uikit::EditingMode(); }

void TreeManagerLogic::setSelected(bo::BusinessObject* element) {
  selected_ = element;
  // Clearing the selection is not reported, and the answer is ignored for this notice.
  if (callback_ && element) {
    int answer = 0;
    callback_(mnChanged, element, answer);
  }
}

TAbsTreeNode* TreeManagerLogic::targetGroup() const {
  if (isGroup(selected_)) return static_cast<TAbsTreeNode*>(selected_);
  if (auto* e = dynamic_cast<TAbsTreeElement*>(selected_)) return e->Get_partOf();
  return nullptr;
}

bool TreeManagerLogic::newGroupVisible() const { return editing() && (operations_ & moAdd); }
bool TreeManagerLogic::changeVisible() const { return editing() && (operations_ & moChange); }
bool TreeManagerLogic::deleteVisible() const { return editing() && (operations_ & moDelete); }
bool TreeManagerLogic::cutVisible() const { return editing(); }

bool TreeManagerLogic::deleteEnabled() const {
  if (!deleteVisible() || !selected_) return false;
  if (isLeaf(selected_)) return leafDeletable(selected_);
  auto* group = dynamic_cast<TAbsTreeNode*>(selected_);
  // A group can go only when it has no parts, so its contents must be moved or deleted first.
  return group && group->Get_parts().count() == 0;
}

bool TreeManagerLogic::pasteEnabled() const {
  if (!cutVisible() || !selected_) return false;
  return CanMoveCut(selected_) || clipboardPastable();
}

bool TreeManagerLogic::CanMoveCut(bo::BusinessObject* target) const {
  // GroupsAbove() leaves out the target itself, hence the separate test against cut_.
  if (!cut_ || !isGroup(target) || target == cut_) return false;
  if (!isGroup(cut_)) return true;
  // With groups A > B > C and A cut, the path of C is A, B, so the move is refused; it would make
  // A its own ancestor.
  for (bo::BusinessObject* above : GroupsAbove(target))
    if (above == cut_) return false;
  return true;
}

void TreeManagerLogic::open() {
  okFlag_ = false;
  // Clearing both flags lets the same object serve another run, since close() does nothing while
  // closed_ is set.
  closed_ = false;
  if (editing() && !docked_) level_.open();
}

bo::BusinessObject* TreeManagerLogic::newGroup() {
  if (!newGroupVisible()) return nullptr;
  TAbsTreeNode* group = editors::MakeGroup(*session_.system, groupClass(), targetGroup());
  // A cancelled add deletes the new group.
  const bool ok = uikit::windowOpener().call(editors::kEditGroup, 0, group, 0);
  return ok ? group : nullptr;
}

void TreeManagerLogic::change() {
  if (!changeEnabled()) return;
  if (isLeaf(selected_))
    editLeaf(core::EditChange, selected_);
  else
    uikit::windowOpener().call(editors::kEditGroup, core::EditChange, static_cast<TAbsTreeNode*>(selected_),
                               0);
}

void TreeManagerLogic::info() {
  if (!infoEnabled()) return;
  if (isLeaf(selected_))
    editLeaf(core::EditInfo, selected_);
  else
    uikit::windowOpener().call(editors::kEditGroup, core::EditInfo, static_cast<TAbsTreeNode*>(selected_), 0);
}

void TreeManagerLogic::remove() {
  if (!deleteEnabled()) return;
  bo::BusinessObject* element = selected_;
  // Dropped before the confirmation, so the pending cut is gone even if the user then declines.
  cut_ = nullptr;
  if (isLeaf(element))
    deleteLeaf(element);
  else
    uikit::windowOpener().call(editors::kDeleteGroup, element);
  // A declined deletion leaves the element alive and still selected.
  if (element->isDeleted()) selected_ = nullptr;
}

void TreeManagerLogic::cutSelected() {
  if (cutEnabled()) cut_ = selected_;
}

int TreeManagerLogic::paste() {
  if (!pasteEnabled()) return 0;
  // A pending cut moves only where it may; with a leaf selected (or a
  // target the cut may not go to) the clipboard's copies are pasted.
  if (CanMoveCut(selected_)) {
    static_cast<TAbsTreeElement*>(cut_)->Set_partOf(static_cast<TAbsTreeNode*>(selected_));
    cut_ = nullptr;
    // A move counts as zero because the result tells only how many copies were pasted.
    return 0;
  }
  TAbsTreeNode* group = targetGroup();
  return group && clipboardPastable() ? pasteClipboard(group) : 0;
}

bool TreeManagerLogic::select() {
  if (!selectEnabled()) return false;
  if (picker_ || !callback_) {
    result_ = selected_;
    okFlag_ = true;
    return true;
  }
  // The callback must set the answer to 0 to accept; one that leaves it alone keeps the manager
  // open. result_ stays the start element on this path.
  int answer = 1;
  callback_(mnSelect, selected_, answer);
  if (answer != 0) return false;
  okFlag_ = true;
  return true;
}

bool TreeManagerLogic::ok() {
  // A choice the callback turns down makes OK fail as well, and okFlag_ stays as it was.
  if (selectVisible() && selectEnabled()) return select();
  okFlag_ = true;
  return true;
}

DoubleClickAction TreeManagerLogic::doubleClickAction() const {
  if (!isLeaf(selected_)) return DoubleClickAction::None;
  // The order is the priority: flags 22 (change, info, select) give Select, while 6 gives Change
  // in the editing mode and Info outside it.
  if (operations_ & moSelect) return DoubleClickAction::Select;
  if (editing() && (operations_ & moChange)) return DoubleClickAction::Change;
  if (operations_ & moInfo) return DoubleClickAction::Info;
  return DoubleClickAction::None;
}

bool TreeManagerLogic::closeQuery(bool withOk) {
  return withOk ||
         level_.confirmRollback([](const QString& question) { return core::AskWarningYesNo(question); });
}

void TreeManagerLogic::close(bool withOk) {
  // A second close neither touches the level again nor repeats the closing notice.
  if (closed_) return;
  level_.close(withOk);
  closed_ = true;
  if (callback_) {
    int answer = 0;
    callback_(mnClosing, nullptr, answer);
  }
}

}  // namespace properties

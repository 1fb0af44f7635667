/*
 * Keeps one chosen filter out of a TPropDefFilters set and carries out the commands of the filter
 * window on it, asking questions and showing errors through core. The tree side turns a group into
 * a list of IDs by OCL queries, and Mark, Toggle, SelectAll and Unselect work on such lists.
 * AddNew, Import and DeleteChosen change the set and then move chosen_, a pointer into the set
 * that this class does not own. The set must outlive the logic object, which holds it by
 * reference.
 */
#include "properties/filters/PropDefFilterLogic.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/UiService.h"

namespace properties {

namespace {

QString fileText(const QString& format, const QString& fileName) {
  return core::FormatMsg(format, {fileName});
}

void showStructureError(const QString& fileName) {
  core::ShowError(fileText(QStringLiteral("Файл фильтра \"%s\" имеет неправильную структуру"), fileName));
}

}  // namespace

// Starts with the first name in sorted order as the chosen filter, or with none when the set is
// empty.
PropDefFilterLogic::PropDefFilterLogic(TPropDefFilters& filters, EditName editName)
    : filters_(filters), editName_(std::move(editName)) {
  const QStringList names = Names();
  if (!names.isEmpty()) Choose(names.first());
}

// An unknown name clears the choice, because Find returns null for it.
void PropDefFilterLogic::Choose(const QString& name) { chosen_ = filters_.Find(name); }

QStringList PropDefFilterLogic::Names() const {
  QStringList names = filters_.Names();
  names.sort(Qt::CaseInsensitive);
  return names;
}

// The full match is tested first, since ContainsAny would also hold for it. With a filter of A and
// B, the list A, B gives 2, A, C gives 1 and C gives 0; an empty list gives 0 as well.
int PropDefFilterLogic::Mark(const QStringList& ids) const {
  if (!chosen_) return kNoMark;
  if (chosen_->ContainsAll(ids)) return kMarkAll;
  return chosen_->ContainsAny(ids) ? kMarkSome : kMarkNone;
}

namespace {

// Keeps the order of the query result and drops objects that are not a T, so callers get typed
// pointers without nulls.
template <class T>
std::vector<T*> objectsOf(bo::ObjectSystem& system, bo::BusinessObject* self, const QString& ocl) {
  std::vector<T*> out;
  for (bo::BusinessObject* o : bo::ocl::evaluate(system, self, ocl).objects)
    if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
  return out;
}

}  // namespace

// The query starts from the class itself, so it needs no self object. Groups inside another group,
// with a status other than 0 or not visible are left out.
std::vector<TPropDefGroup*> PropDefFilterLogic::Roots(bo::ObjectSystem& system) {
  return objectsOf<TPropDefGroup>(
      system, nullptr,
      QStringLiteral(
          "PropDefGroup.allInstances->select((partof=nil)and(status=0)and visible)->orderby(name)"));
}

// Evaluated with the group as self and one level deep; the window calls it again for each child to
// build the tree.
std::vector<TPropDefGroup*> PropDefFilterLogic::SubGroups(bo::ObjectSystem& system, TPropDefGroup* group) {
  return objectsOf<TPropDefGroup>(
      system, group, QStringLiteral("parts->filterOnType(PropDefGroup)->select(visible)->orderby(name)"));
}

// Unlike SubGroups this query does not test visible, so a hidden group below a node still counts
// in the node's mark and is changed with it.
QStringList PropDefFilterLogic::CollectGroupIDs(bo::ObjectSystem& system, TPropDefGroup* group) {
  QStringList ids;
  for (auto* node : objectsOf<bo::BusinessObject>(
           system, group, QStringLiteral("self->union(allMembers)->select(oclIsKindOf(AbsTreeNode))")))
    if (auto* g = dynamic_cast<TPropDefGroup*>(node)) ids << g->Get_ObjectID();
  // Toggle takes the first ID as the node's own group, so the order is forced here: for group A a
  // result of B, A, C becomes A, B, C, and one without A gets it in front.
  if (ids.isEmpty() || ids.first() != group->Get_ObjectID()) {
    ids.removeAll(group->Get_ObjectID());
    ids.prepend(group->Get_ObjectID());
  }
  return ids;
}

// Changes the node's own group alone; the IDs after the first are ignored.
void PropDefFilterLogic::Toggle(const QStringList& ids) {
  if (chosen_ && !ids.isEmpty()) chosen_->Toggle(ids.first());
}

void PropDefFilterLogic::SelectAll(const QStringList& ids) {
  if (chosen_) chosen_->AddList(ids);
}

void PropDefFilterLogic::Unselect(const QStringList& ids) {
  if (chosen_) chosen_->RemoveList(ids);
}

// Sets replaced even when the user refuses, so callers must look at the result before they act on
// it.
bool PropDefFilterLogic::ConfirmNameFree(const QString& name, TPropDefFilter*& replaced) {
  replaced = filters_.Find(name);
  if (!replaced) return true;
  return core::AskWarningYesNo(
      core::FormatMsg(QStringLiteral("Заменить существующий фильтр \"%s\" ?"), {name}));
}

TPropDefFilter* PropDefFilterLogic::AddNew() {
  QString name;
  if (!editName_ || !editName_(core::EditAdd, name)) return nullptr;
  TPropDefFilter* replaced = nullptr;
  if (!ConfirmNameFree(name, replaced)) return nullptr;
  if (replaced) filters_.Delete(replaced->Name());
  chosen_ = filters_.Add(name);
  return chosen_;
}

// The set is searched without regard to letter case, so changing "abc" to "ABC" finds the chosen
// filter itself. That is why a match is an error only when it is another filter.
bool PropDefFilterLogic::RenameChosen() {
  if (!chosen_ || !editName_) return false;
  QString name = chosen_->Name();
  if (!editName_(core::EditChange, name)) return false;
  TPropDefFilter* other = filters_.Find(name);
  if (other && other != chosen_) {
    core::ShowError(core::FormatMsg(QStringLiteral("Фильтр \"%s\" уже существует"), {name}));
    return false;
  }
  chosen_->Rename(name);
  return true;
}

bool PropDefFilterLogic::DeleteChosen() {
  if (!chosen_) return false;
  if (!core::AskYesNo(core::FormatMsg(QStringLiteral("Удалить фильтр \"%s\" ?"), {chosen_->Name()})))
    return false;
  filters_.Delete(chosen_->Name());
  // Choose runs only when a name remains, so the choice is cleared first; after the last filter
  // goes it stays null.
  chosen_ = nullptr;
  const QStringList names = Names();
  if (!names.isEmpty()) Choose(names.first());
  return true;
}

// Asks about an existing file here, which is why the window turns off the same question in its
// file dialog.
bool PropDefFilterLogic::Export(const QString& path) {
  if (!chosen_) return false;
  if (QFileInfo::exists(path) &&
      !core::AskWarningYesNo(fileText(QStringLiteral("Файл \"%s\" уже существует||Заменить ?"), path)))
    return false;
  const QString error = WriteFilterFile(path, *chosen_);
  if (!error.isEmpty()) {
    core::ShowError(error);
    return false;
  }
  return true;
}

// A file that cannot be opened gets the same message as one with a wrong structure.
TPropDefFilter* PropDefFilterLogic::Import(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    showStructureError(path);
    return nullptr;
  }
  return Import(file, path);
}

TPropDefFilter* PropDefFilterLogic::Import(QIODevice& device, const QString& fileName) {
  FilterFileContent content;
  if (!ReadFilterFile(device, content)) {
    showStructureError(fileName);
    return nullptr;
  }
  QString name = content.name;
  TPropDefFilter* replaced = filters_.Find(name);
  // A name no filter may bear (the reserved one) is asked for anew, as is
  // one the user does not want replaced.
  const bool rename = !FilterNameError(name).isEmpty() ||
                      (replaced && !core::AskWarningYesNo(core::FormatMsg(
                                       QStringLiteral("Заменить существующий фильтр \"%s\" ?"), {name})));
  // The tests run left to right and stop at the first refusal. ConfirmNameFree sets replaced anew
  // for the typed name; otherwise it would still point at the filter the user has just chosen to
  // keep.
  if (rename && (!editName_ || !editName_(core::EditAdd, name) || !ConfirmNameFree(name, replaced)))
    return nullptr;
  // Filled outside the set but with the set as owner, because AddGroup reaches the existence check
  // through its owner.
  auto filter = std::make_unique<TPropDefFilter>(&filters_, name);
  // Counts IDs without a group: of five IDs with two unknown, three are kept and the warning says
  // 2. A repeated known ID is not counted, since AddGroup returns true for it.
  int missing = 0;
  for (const QString& id : content.ids)
    if (!filter->AddGroup(id)) ++missing;
  if (replaced) filters_.Delete(replaced->Name());
  chosen_ = filters_.Append(std::move(filter));
  if (missing > 0)
    core::ShowMessageBox(
        core::FormatMsg(
            QStringLiteral("В условиях фильтра были обнаружены ссылки (%d) на отсутствующие свойства"),
            {QString::number(missing)}),
        uikit::BoxIconWarning);
  return chosen_;
}

}  // namespace properties

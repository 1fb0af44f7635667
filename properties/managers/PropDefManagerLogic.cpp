/*
 * Builds the OCL that decides which property definitions the tree lists, and carries out the
 * commands on them. One definitions expression serves both the tree levels and the search for
 * empty groups, so the two agree on what counts as listed. Variables of the condition are bound at
 * evaluation, which is why a tree with variables computes its children in a callback. Creating and
 * changing begin a transaction before the editor opens.
 */
#include "properties/managers/PropDefManagerLogic.h"

#include "catalogue/ClipBoard.h"
#include "catalogue/UndoManager.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/PropertiesEntries.h"

namespace properties {

PropDefManagerLogic::PropDefManagerLogic(const catalogue::Session& session, int operations,
                                         bo::BusinessObject* start, ManagerCallback callback,
                                         const QString& condition)
    : TreeManagerLogic(session, operations, start, std::move(callback)), condition_(condition) {}

QString PropDefManagerLogic::rootsExpression() const {
  return QStringLiteral(
      "PropDefGroup.allInstances->select((partOf=nil)and(status=0) and visible)->orderby(name)");
}

namespace {
const QString kSubGroups =
    QStringLiteral("parts->filterOnType(PropDefGroup)->select(visible)->orderby(name)");
}

QString PropDefManagerLogic::definitionsExpression() const {
  // The listing of invisible definitions ignores condition_ as well as visibility; only the status
  // test remains.
  if (listInvisible_)
    return QStringLiteral("parts->filterOnType(PropDef)->select(status >= 0)->orderby(name)");
  // A condition takes the place of the status test instead of adding to it: "status = 3" gives
  // parts->filterOnType(PropDef)->select(status = 3)->select(visible)->orderby(name).
  return QStringLiteral("parts->filterOnType(PropDef)%1->select(visible)->orderby(name)")
      .arg(condition_.isEmpty() ? QStringLiteral("->select(status >= 0)")
                                : QStringLiteral("->select(%1)").arg(condition_));
}

std::vector<bo::BusinessObject*> PropDefManagerLogic::children(bo::BusinessObject* group,
                                                               bo::Subscriber* watch) const {
  std::vector<bo::BusinessObject*> out;
  // Subgroups first, then definitions, the same order as in the level built without variables.
  for (const QString& text : {kSubGroups, definitionsExpression()}) {
    const bo::ocl::Element e = bo::ocl::evaluate(group->system(), group, text, &variables_, watch);
    out.insert(out.end(), e.objects.begin(), e.objects.end());
  }
  return out;
}

boviews::TreeDescription PropDefManagerLogic::tree() const {
  boviews::TreeDescription d;
  // The level's expression strings carry no variable values, so with variables the list stays
  // empty and the callback evaluates instead. It captures this, so the logic must stay alive while
  // the tree can call it.
  if (variables_.isEmpty())
    d.levels.push_back(
        {QStringLiteral("PropDefGroup"), QStringLiteral("name"), {kSubGroups, definitionsExpression()}, {}});
  else
    d.levels.push_back({QStringLiteral("PropDefGroup"),
                        QStringLiteral("name"),
                        {},
                        [this](bo::BusinessObject* group, bo::BusinessObject*, bo::Subscriber& watch) {
                          return children(group, &watch);
                        }});
  d.levels.push_back({QStringLiteral("PropDef"), QStringLiteral("name"), {}, {}});
  return d;
}

bool PropDefManagerLogic::listsDefinitionBelow(bo::BusinessObject* group) const {
  bo::ObjectSystem& system = *session().system;
  // Depth-first, stopping at the first hit. If A holds only B, and B holds a listed definition,
  // the call for A finds none, descends into B and answers true. Invisible subgroups are not
  // searched.
  if (!bo::ocl::evaluate(system, group, definitionsExpression(), &variables_).objects.empty()) return true;
  for (bo::BusinessObject* sub : bo::ocl::evaluate(system, group, kSubGroups).objects)
    if (listsDefinitionBelow(sub)) return true;
  return false;
}

bool PropDefManagerLogic::hidesNode(bo::BusinessObject* element) const {
  // The cheap tests come first, so the recursive search runs only for groups and only when the
  // option is on.
  return hideEmptyGroups_ && isGroup(element) && !listsDefinitionBelow(element);
}

bool PropDefManagerLogic::isLeaf(bo::BusinessObject* element) const {
  return dynamic_cast<TPropDef*>(element) != nullptr;
}

bool PropDefManagerLogic::isGroup(bo::BusinessObject* element) const {
  return dynamic_cast<TPropDefGroup*>(element) != nullptr;
}

bo::BusinessObject* PropDefManagerLogic::newLeaf() {
  if (!newLeafEnabled()) return nullptr;
  // Begun before the object is created, so that a rollback removes the object too.
  catalogue::BeginTransaction();
  auto* def = session().system->create<TPropDef>();
  def->Set_partOf(targetGroup());
  def->Set_Name(QStringLiteral("<Имя нового свойства>"));
  def->Set_Code(QStringLiteral("<Код нового свойства>"));
  // The editor commits the level on OK and rolls it back (the new
  // definition with it) otherwise.
  uikit::windowOpener().call(kEditPropDef, core::EditAdd, def);
  return def->isDeleted() ? nullptr : def;
}

void PropDefManagerLogic::editLeaf(int mode, bo::BusinessObject* leaf) {
  // Viewing opens no level.
  if (mode != core::EditInfo) catalogue::BeginTransaction();
  uikit::windowOpener().call(kEditPropDef, mode, leaf);
}

void PropDefManagerLogic::deleteLeaf(bo::BusinessObject* leaf) {
  auto* def = static_cast<TPropDef*>(leaf);
  uikit::windowOpener().call(def->Get_Status() == 3 ? editors::kDeletePropDefDP : editors::kDeletePropDef,
                             leaf);
}

bool PropDefManagerLogic::leafDeletable(bo::BusinessObject* leaf) const {
  return static_cast<TPropDef*>(leaf)->Get_Options() == 0;
}

void PropDefManagerLogic::copy() {
  if (!copyEnabled()) return;
  session().context->clipBoard().Add(selected());
  // A copy replaces a pending cut.
  clearCut();
}

bool PropDefManagerLogic::clipboardPastable() const {
  return session().context->clipBoard().CountOf(QStringLiteral("PropDef")) > 0;
}

int PropDefManagerLogic::pasteClipboard(TAbsTreeNode* group) {
  auto* target = dynamic_cast<TPropDefGroup*>(group);
  // A null or foreign group takes nothing.
  if (!target) return 0;
  int copied = 0;
  // Only successful pastes count: three definitions with one refused report 2.
  for (bo::BusinessObject* o : session().context->clipBoard().GetObjects(QStringLiteral("PropDef")))
    if (auto* source = dynamic_cast<TPropDef*>(o); source && catalogue::PastePropDef(source, target))
      ++copied;
  if (copied > 0)
    core::ShowInfo(core::FormatMsg(QStringLiteral("Скопировано объектов : %d"), {QString::number(copied)}));
  return copied;
}

void PropDefManagerLogic::showValues() {
  auto* def = dynamic_cast<TPropDef*>(selected());
  if (!def) return;
  uikit::windowOpener().call(kShowPropDefProperties, (operations() & moChange) != 0, def,
                             def->Get_Status() == 3);
}

}  // namespace properties

/*
 * Answers the shared tree manager's questions for contexts: the OCL behind the roots and child
 * levels, and which nodes are leaves or groups. Creating, editing, deleting and showing values all
 * go through the window opener by key, so no window class is named here.
 */
#include "properties/managers/ContextManagerLogic.h"

#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/PropertiesEntries.h"

namespace properties {

QString ContextManagerLogic::rootsExpression() const {
  // Roots are groups without a parent; a context with no group is not listed.
  return QStringLiteral("ContextGroup.allInstances->select(partOf=nil)->orderby(name)");
}

boviews::TreeDescription ContextManagerLogic::tree() const {
  boviews::TreeDescription d;
  // Subgroups come before contexts, and each list is sorted separately.
  d.levels.push_back({QStringLiteral("ContextGroup"),
                      QStringLiteral("displayName"),
                      {QStringLiteral("parts->filterOnType(ContextGroup)->orderby(displayName)"),
                       QStringLiteral("parts->filterOnType(Context)->orderby(displayName)")},
                      {}});
  d.levels.push_back({QStringLiteral("Context"), QStringLiteral("displayName"), {}, {}});
  return d;
}

bool ContextManagerLogic::isLeaf(bo::BusinessObject* element) const {
  return dynamic_cast<TContext*>(element) != nullptr;
}

bool ContextManagerLogic::isGroup(bo::BusinessObject* element) const {
  return dynamic_cast<TContextGroup*>(element) != nullptr;
}

bo::BusinessObject* ContextManagerLogic::newLeaf() {
  if (!newLeafEnabled()) return nullptr;
  auto* context = session().system->create<TContext>();
  context->Set_partOf(targetGroup());
  context->Set_Name(QStringLiteral("<Новый контекст>"));
  // A cancelled add deletes the new context.
  uikit::windowOpener().call(kEditContext, core::EditAdd, context);
  // The deleted flag tells a cancelled add from an accepted one; null leaves the tree nothing to
  // locate.
  return context->isDeleted() ? nullptr : context;
}

void ContextManagerLogic::editLeaf(int mode, bo::BusinessObject* leaf) {
  uikit::windowOpener().call(kEditContext, mode, static_cast<TContext*>(leaf));
}

void ContextManagerLogic::deleteLeaf(bo::BusinessObject* leaf) {
  uikit::windowOpener().call(editors::kDeleteContext, leaf);
}

void ContextManagerLogic::showValues() {
  auto* context = dynamic_cast<TContext*>(selected());
  // A selected group fails the cast, so nothing opens for it.
  if (context) uikit::windowOpener().call(kShowContextProperties, (operations() & moChange) != 0, context);
}

}  // namespace properties

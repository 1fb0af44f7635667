/*
 * Feeds a classification group's name and description to the group editor and writes them back.
 * While node_ is null a new group is being entered: reading gives a placeholder name, and writing
 * creates the object first, after which node() returns it.
 */
#include "editors/classification/ClassNodeEditorLogic.h"

#include "catalogue/LegacyDispatcher.h"
#include "catalogue/Session.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"

namespace editors {

namespace rs {
inline constexpr char NewNode[] = "<Новая группа классификации>";
}  // namespace rs

ClassNodeEditorLogic::ClassNodeEditorLogic(int mode, TClassificationNode* node, TClassificationNode* parent,
                                           bo::ObjectSystem& system, const catalogue::WindowContext& context)
    : GroupEditorLogic(mode, parent == nullptr),
      node_(node),
      parent_(parent),
      system_(system),
      context_(context) {}

// Outside add mode the dispatcher is not asked at all, and without a dispatcher the answer is no.
bool ClassNodeEditorLogic::rootEnabled() const {
  if (mode() != core::EditAdd) return false;
  const catalogue::TMaterialsLegacyDataDispatcher* dispatcher = context_.legacyDispatcher();
  return dispatcher && dispatcher->CanAddObject(QStringLiteral("ClassificationNode"), QString());
}

void ClassNodeEditorLogic::readNameAndDescription() {
  if (node_) {
    setName(node_->Get_Name());
    setDescription(QString::fromUtf8(node_->Get_Description()));
  } else {
    setName(core::Msg(rs::NewNode));
    setDescription(QString());
  }
}

void ClassNodeEditorLogic::writeValues() {
  if (!node_) {
    node_ = system_.create<TClassificationNode>();
    // The parent is linked only when the user has not chosen a top-level group.
    if (!root() && parent_) node_->setSingle(TClassificationNode::kpartOfG, parent_);
  }
  // The outside classification's own members are written as read: the
  // outside library keeps them, the catalogue stores none.
  node_->setLoadedValue(TClassificationNode::kName, name().trimmed());
  node_->Set_Description(description().toUtf8());
  // Applies to existing nodes too: with root() true the node ends up without a parent.
  if (root()) node_->setSingle(TClassificationNode::kpartOfG, nullptr);
}

}  // namespace editors

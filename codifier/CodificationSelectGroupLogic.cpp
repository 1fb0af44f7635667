/*
 * Backs a group picker without drawing it. The tree is filled from the in-use root groups and
 * their children, and can be opened along the path to a preselected group. The current group is
 * set from outside, and confirming turns it into the choice that the caller reads. Sort order and
 * node texts come from one shared tree helper, and the root query follows the same code-or-name
 * setting.
 */
#include "codifier/CodificationSelectGroupLogic.h"

#include <algorithm>

#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/ui/WindowOpener.h"

namespace codifier {

namespace {
// The codifier's group editor (mode 0 add, 1 change, 2 information).
constexpr uikit::WindowEntry<TCodificationGroup*(const catalogue::Session& session, int mode,
                                                 TCodificationGroup* group, TCodificationGroup* parent)>
    kEditCodificationGroup{"EditCodificationGroup"};
}  // namespace

CodificationSelectGroupLogic::CodificationSelectGroupLogic(const catalogue::Session& session,
                                                           TCodificationGroup* preselect)
    : session_(session), tree_(session, false), preselect_(preselect) {}

std::vector<TCodificationGroup*> CodificationSelectGroupLogic::Roots() const {
  if (!session_.mapper) return {};
  // In memory: groups made in the caller's open transaction are not saved yet.
  const auto e = bo::evaluateQuery(
      *session_.mapper,
      SortByCode() ? u"CodificationGroup.allInstances->select((partOf=nil)and(status=0))->orderby(code)"
                   : u"CodificationGroup.allInstances->select((partOf=nil)and(status=0))->orderby(name)",
      nullptr, bo::EvalMode::Memory);
  std::vector<TCodificationGroup*> out;
  // The query can answer with one object instead of a list, so both forms go into the same vector.
  if (e.kind == bo::ocl::Element::Kind::Object && e.object)
    out.push_back(static_cast<TCodificationGroup*>(e.object));
  for (auto* o : e.objects) out.push_back(static_cast<TCodificationGroup*>(o));
  return out;
}

std::vector<TCodificationGroup*> CodificationSelectGroupLogic::PreselectPath() const {
  std::vector<TCodificationGroup*> path;
  // Walks up from child to root and inserts each group in front, so C inside B inside A gives A,
  // B, C.
  for (auto* g = preselect_; g; g = g->Get_partOf()) path.insert(path.begin(), g);
  if (path.empty()) return path;
  const auto roots = Roots();
  // A top group outside the in-use roots, such as one with another status, has no node to open, so
  // the path is dropped.
  if (std::find(roots.begin(), roots.end(), path.front()) == roots.end()) return {};
  return path;
}

bool CodificationSelectGroupLogic::Select() {
  if (!current_) return false;
  // Kept apart from the current group, so later row changes leave the choice alone.
  chosen_ = current_;
  return true;
}

void CodificationSelectGroupLogic::Inform() const {
  if (!current_) return;
  try {
    uikit::windowOpener().call(kEditCodificationGroup, session_, int(core::EditInfo), current_,
                               current_->Get_partOf());
  } catch (const uikit::WindowNotAvailable& e) {
    core::ShowError(veltrano::UserMessage(e));
  }
}

}  // namespace codifier

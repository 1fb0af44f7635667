#pragma once
// Topic captions of the codifier and its hidden group, which the catalogue's
// start-up makes sure of.
#include <QString>

namespace bo {
class ObjectSystem;
}
class TCodificationGroup;

namespace model {

// The caption for an action and a topic (0 material, 1 profile, 2 typo-size);
// empty for a pair without one.
QString GetTopicText(int action, int topic);

// The first hidden codification group, made (status 1) when there is none.
// Evaluated in memory: the caller has the groups loaded.
TCodificationGroup* GetHiddenCodificationGroup(bo::ObjectSystem& system);

}  // namespace model

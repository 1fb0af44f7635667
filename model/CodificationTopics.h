#pragma once
// Topic captions of the codifier and its hidden group, which the catalogue's
// start-up makes sure of.
#include "model/CodeTexts.h"

namespace bo {
class ObjectSystem;
}
class TCodificationGroup;

namespace model {

// The first hidden codification group, made (status 1) when there is none.
// Evaluated in memory: the caller has the groups loaded.
TCodificationGroup* GetHiddenCodificationGroup(bo::ObjectSystem& system);

}  // namespace model

#pragma once
// Captions of the codification topics, shared by the codification classes'
// operations and display names.
#include <QString>

namespace model {

// The caption for an action and a topic (0 material, 1 profile, 2 typo-size);
// empty for any pair without one.
QString GetTopicText(int action, int topic);

}  // namespace model

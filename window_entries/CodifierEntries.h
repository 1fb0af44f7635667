#pragma once
// The entries of the codifier's windows, which are not built yet: until the
// codifier registers them, calling one tells the user that the window is not
// available. Header only: include without linking; see
// platform/ui/WindowOpener.h.
#include <QString>

#include "platform/ui/WindowOpener.h"

namespace bo {
class BusinessObject;
}

namespace codifier {

// The codifier (null: without an object) and the code classifier.
inline constexpr uikit::WindowEntry<void(bo::BusinessObject* object)> kShowCodifier{"ShowCodifier"};
inline constexpr uikit::WindowEntry<void()> kShowCodification2{"ShowCodification2"};
// Whether the code classifier is handing its object over to "Выбрать",
// and that object's reference text.
inline constexpr uikit::WindowEntry<bool(QString* reference)> kCodification2HandOver{"Codification2HandOver"};

}  // namespace codifier

/*
 * Turns a help id into a topic and asks the help service for it; an id without a topic ends
 * quietly with false.
 */
#include "satellites/shell/HelpMap.h"

#include "core/widgets/Help.h"

namespace satellites {

std::optional<int> MapHelpId(Program program, int helpId) {
  switch (helpId) {
    // 0x1F008 is CommandHelpId(61448), the SwitchMode command, and shares its topic with the bare
    // 0x10000.
    case 0x10000:
    case 0x1F008:
      return 0x5E801;
    case 0x1EF01:
    case 0x40002:
    case 0x40006:
    case 0x40008:
    case 0x40009:
    case 0x4000A:
    case 0x4000B:
    case 0x40012:
    case 0x40014:
    case 0x58030:
    case 0x5E81B:
      return std::nullopt;
    // 0x1E140 is CommandHelpId(57664), the About command, which opens no page in Fennick.
    case 0x1E140:
      if (program == Program::Fennick) return std::nullopt;
      return helpId;
    default:
      return helpId;
  }
}

bool WinHelp(Program program, int helpId) {
  const auto topic = MapHelpId(program, helpId);
  if (!topic) return false;
  core::ShowHelpContext(*topic);
  return true;
}

}  // namespace satellites

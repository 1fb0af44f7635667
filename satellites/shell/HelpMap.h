#pragma once
// Help of the satellite programs: the frame's help ids mapped onto topic
// pages of the program's own help folder.
#include <optional>

namespace satellites {

enum class Program { Fennick, Dorvale };

// Help id of a command (0x10000 + command id) and of a dialog (0x20000 + id).
constexpr int CommandHelpId(int commandId) { return 0x10000 + commandId; }
constexpr int DialogHelpId(int dialogId) { return 0x20000 + dialogId; }

// The topic a help id opens, or nothing when the id gives no help.
std::optional<int> MapHelpId(Program program, int helpId);

// Opens the topic of the help id (a missing page is said by the help service).
// Answers whether a page was asked for.
bool WinHelp(Program program, int helpId);

}  // namespace satellites

#pragma once
// Command and dialog ids of the satellite programs; actions, dialogs and
// controls carry them (action data, objectName "cmd<id>", "dlg<id>", "ctl<id>").

namespace satellites::cmd {
enum : int {
  Search = 32823,
  Change = 32824,
  Add = 32825,
  Delete = 32826,
  Font = 32827,
  NewGroup = 32831,
  IncludeFavorite = 32833,
  ViewMenu = 32834,
  ExcludeFavorite = 32835,
  ViewWorkspace = 32803,
  ViewCaptionBar = 32816,
  ViewToolbar = 59392,
  ViewStatusBar = 59393,
  SwitchMode = 61448,
  ModeLabelPane = 61447,
  ModeButtonPane = 61449,
  About = 57664,
  Exit = 57665,
  HelpContents = 57667,
  HelpIndex = 57671,
  HelpF1 = 57670,
  ContextHelp = 57669,
};
}  // namespace satellites::cmd

namespace satellites::ctl {
enum : int {
  Help = 1051,
};
}  // namespace satellites::ctl

#pragma once
// The description editor "Редактор" without widgets: docked into a host
// editor or a window of its own, editable or read-only, and what each
// state leaves live.
namespace editors {

struct DescCommandStates {
  bool cutPaste = false;         // "Вырезать" and "Вставить": shown and live
  bool ok = false;               // OK of the window of its own
  bool popupMenu = false;        // the text's popup menu
  bool tabChangesFocus = false;  // read-only, Tab leaves the text
  bool separateWindow = false;   // "В отдельном окне": only docked
};

class DescEditorLogic {
 public:
  // Read-only, the popup menu goes only when dropPopup is set, so copying
  // stays possible.
  void setEditable(bool editable, bool dropPopup) {
    editable_ = editable;
    dropPopup_ = dropPopup;
  }
  bool editable() const { return editable_; }
  void dock() { docked_ = true; }
  bool docked() const { return docked_; }
  DescCommandStates states() const {
    return {editable_, editable_, editable_ || !dropPopup_, !editable_, docked_};
  }
  // An Esc without modifiers in the text: docked, it goes to the host's
  // cancel button (a second one then cancels the host).
  bool escapeToHost(bool plainEscape) const { return docked_ && plainEscape; }

 private:
  bool editable_ = true;
  bool dropPopup_ = false;
  bool docked_ = false;
};

}  // namespace editors

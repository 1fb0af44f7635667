#pragma once
// The list of dialogs open at the moment: every modal editor and picker is in
// it while shown, and an automation client's interactive selection is refused
// while the list is not empty.
#include <QList>
#include <QPointer>
#include <QWidget>

namespace uikit {

void RegisterDialog(QWidget* form);
// Removes one entry of the form; a form not in the list is ignored.
void UnregisterDialog(QWidget* form);
// Whether a dialog is open. A dialog destroyed without unregistering no
// longer counts, so it cannot block selections for the rest of the run.
bool HasOpenDialogs();
QList<QWidget*> OpenDialogs();

// Registers a dialog for the lifetime of the guard.
class DialogRegistration {
 public:
  explicit DialogRegistration(QWidget* form) : form_(form) { RegisterDialog(form); }
  ~DialogRegistration() { UnregisterDialog(form_); }
  DialogRegistration(const DialogRegistration&) = delete;
  DialogRegistration& operator=(const DialogRegistration&) = delete;

 private:
  QWidget* form_;
};

// The window of the automation client that asked for the dialog now open, or 0.
WId ClientWindow();
void SetClientWindow(WId window);

}  // namespace uikit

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
// The same as objects, for code without widgets.
QList<QObject*> OpenDialogObjects();
// Closes one as cancelled: a dialog by reject, any other window by close.
void RejectDialog(QObject* form);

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

// The main window, set by the program when it creates it (null: none).
void SetMainWindow(QWidget* window);
// Before a dialog opens for an automation client: remembers whether the main
// window is hidden (automation mode) and brings the window to the front.
void ShowApplicationWindow(QWidget* window);
// After it closed: when the main window was hidden at that moment, the client
// window is forgotten.
void HideApplicationWindow();

// The window of the automation client that asked for the dialog now open, or 0.
WId ClientWindow();
void SetClientWindow(WId window);

}  // namespace uikit

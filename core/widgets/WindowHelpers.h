#pragma once
// Helpers of the windows: deferred messages shown when the window is idle,
// the length check of edit fields and their editable look.
#include <QString>

#include "core/Messages.h"

class QWidget;
class QLineEdit;

namespace core {

// Shows the deferred messages each time the application becomes idle while
// the window is visible.
void ShowDeferredMessagesWhenIdle(QWidget* window);

// CheckEditLength of Messages.h over an edit field's text.
bool CheckEditLength(const QLineEdit* edit, int minimum, int maximum, bool warn);

// Holds an edit field to the characters its stored column takes: what is
// typed or pasted beyond them is refused there, with a Russian tip at the
// field saying the limit.
void LimitEditLength(QLineEdit* edit, int maximum);

// The editable or read-only look of an edit field: read-only and out of the
// Tab order with the button-face colour when not enabled.
void SetEditEnabled(QWidget* edit, bool enabled);

// The window shown for the application (the main window).
void SetApplicationWindow(QWidget* window);
QWidget* ApplicationWindow();
// For a dialog shown on behalf of an automation client: shows it in front,
// remembering whether the application window was hidden; hiding it again
// hands the focus back to the client's window only then.
void ShowApplicationWindow(QWidget* window);
void HideApplicationWindow();
bool ShownForDialog();

}  // namespace core

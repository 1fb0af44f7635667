#include "platform/ui/DialogList.h"

#include <QDialog>

namespace uikit {
namespace {

QList<QPointer<QWidget>>& dialogs() {
  static QList<QPointer<QWidget>> list;
  return list;
}

void dropDestroyed() {
  dialogs().removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
}

WId clientWindow = 0;
QPointer<QWidget> mainWindow;
bool mainWasHidden = false;

}  // namespace

void RegisterDialog(QWidget* form) {
  if (form) dialogs().append(form);
}

void UnregisterDialog(QWidget* form) {
  dropDestroyed();
  for (qsizetype i = 0; i < dialogs().size(); ++i) {
    if (dialogs()[i].data() == form) {
      dialogs().removeAt(i);
      return;
    }
  }
}

bool HasOpenDialogs() {
  dropDestroyed();
  return !dialogs().isEmpty();
}

QList<QWidget*> OpenDialogs() {
  dropDestroyed();
  QList<QWidget*> out;
  for (const auto& p : dialogs()) out.append(p.data());
  return out;
}

QList<QObject*> OpenDialogObjects() {
  QList<QObject*> out;
  for (QWidget* w : OpenDialogs()) out.append(w);
  return out;
}

void RejectDialog(QObject* form) {
  if (auto* dialog = qobject_cast<QDialog*>(form))
    dialog->reject();
  else if (auto* widget = qobject_cast<QWidget*>(form))
    widget->close();
}

void SetMainWindow(QWidget* window) { mainWindow = window; }

void ShowApplicationWindow(QWidget* window) {
  mainWasHidden = !mainWindow || !mainWindow->isVisible();
  if (!window) return;
  window->raise();
  window->activateWindow();
}

void HideApplicationWindow() {
  if (mainWasHidden) clientWindow = 0;
}

WId ClientWindow() { return clientWindow; }
void SetClientWindow(WId window) { clientWindow = window; }

}  // namespace uikit

/*
 * Small helpers for windows and edit fields, plus the bookkeeping for dialogs shown to an
 * automation client. The latter share one process-wide state: SetApplicationWindow registers the
 * main window, ShowApplicationWindow records whether it was hidden, and HideApplicationWindow acts
 * on that record and clears it.
 */
#include "core/widgets/WindowHelpers.h"

#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QToolTip>
#include <QVariant>

#include "platform/ui/DialogList.h"
#include "platform/ui/IdleService.h"
#include "platform/ui/UiService.h"

namespace core {
void ShowDeferredMessagesWhenIdle(QWidget* window) {
  QPointer<QWidget> target(window);
  // The window is the connection's context, so its destruction ends the connection.
  QObject::connect(&uikit::IdleService::instance(), &uikit::IdleService::idle, window, [target] {
    if (target && target->isVisible() && !DeferredMessages().isEmpty()) ShowDeferredMessages();
  });
  uikit::IdleService::instance().wake();
}

bool CheckEditLength(const QLineEdit* edit, int minimum, int maximum, bool warn) {
  // A null field counts as empty text, so it passes only where the minimum allows that.
  return CheckEditLength(edit ? edit->text() : QString(), minimum, maximum, warn);
}

void LimitEditLength(QLineEdit* edit, int maximum) {
  if (!edit || maximum <= 0) return;
  edit->setMaxLength(maximum);
  QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit] {
    // A validator or input mask also emits this signal; the tip belongs only to a full field.
    if (edit->text().size() < edit->maxLength()) return;  // refused for another reason
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())),
                       FormatMsg(Msg(rs::EditLengthLimit), {QString::number(edit->maxLength())}), edit);
  });
}

void SetEditEnabled(QWidget* edit, bool enabled) {
  if (!edit) return;
  // Without this check setProperty would add a dynamic property to a widget that has none.
  if (edit->metaObject()->indexOfProperty("readOnly") >= 0) edit->setProperty("readOnly", !enabled);
  edit->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::ClickFocus);
  QPalette pal = edit->palette();
  // Colours come from the application palette, since the field's own may still hold the read-only
  // colour.
  const QPalette app = QPalette();
  pal.setColor(QPalette::Base, enabled ? app.color(QPalette::Base) : app.color(QPalette::Button));
  edit->setPalette(pal);
}

namespace {
struct ApplicationWindowState {
  QPointer<QWidget> window;
  bool shownForDialog = false;
};
ApplicationWindowState& applicationWindowState() {
  static ApplicationWindowState state;
  return state;
}
}  // namespace

void SetApplicationWindow(QWidget* window) { applicationWindowState().window = window; }
QWidget* ApplicationWindow() { return applicationWindowState().window; }
bool ShownForDialog() { return applicationWindowState().shownForDialog; }

void ShowApplicationWindow(QWidget* window) {
  auto& st = applicationWindowState();
  // Read before show(), which could make the registered window itself visible. No registered
  // window counts as hidden.
  st.shownForDialog = !st.window || !st.window->isVisible();
  if (!window) return;
  window->show();
  window->raise();
  window->activateWindow();
}

void HideApplicationWindow() {
  auto& st = applicationWindowState();
  if (st.shownForDialog) uikit::SetClientWindow(0);
  st.shownForDialog = false;
}

}  // namespace core

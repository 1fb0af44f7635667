/*
 * Chooses who answers boxes and URLs: the installed service, else the registered default, else a
 * log-only instance built on first use. The scripted service installs itself through the same
 * pointer and puts the earlier one back when it dies.
 */
#include "platform/ui/UiService.h"

#include <QDebug>

namespace uikit {
namespace {

// Plain pointers, constant-initialised: the desktop service registers itself
// before main.
UiService* current = nullptr;
UiService* fallback = nullptr;

}  // namespace

// The low four bits hold the button set and the icon lies above them: BoxIconWarning |
// BoxYesNoCancel is 51, and 51 & 15 is 3, which gives AnswerCancel.
int safeAnswer(int flags) {
  switch (flags & 0x0F) {
    case BoxOkCancel:
    case BoxYesNoCancel:
      return AnswerCancel;
    case BoxYesNo:
      return AnswerNo;
    default:
      return AnswerOk;
  }
}

int UiService::messageBox(const QString& caption, const QString& text, int flags) {
  qWarning().noquote() << caption + ": " + text;
  return safeAnswer(flags);
}

bool UiService::openUrl(const QUrl& url) {
  qWarning().noquote() << "cannot open" << url.toString();
  return false;
}

UiService& uiService() {
  static UiService logOnly;
  if (current) return *current;
  return fallback ? *fallback : logOnly;
}

void setUiService(UiService* service) { current = service; }

void setDefaultUiService(UiService* service) { fallback = service; }

ScriptedUiService::ScriptedUiService() : previous_(&uiService()) { setUiService(this); }

// Nested scripted services must die in reverse order of creation, or the pointer goes back to the
// wrong one.
ScriptedUiService::~ScriptedUiService() { setUiService(previous_ == this ? nullptr : previous_); }

int ScriptedUiService::messageBox(const QString& caption, const QString& text, int flags) {
  const int answer = nextAnswer(flags);
  boxes_.append({caption, text, flags, answer});
  return answer;
}

bool ScriptedUiService::openUrl(const QUrl& url) {
  urls_.append(url);
  return openResult_;
}

}  // namespace uikit

#pragma once
// Message boxes and opening of help pages go through one replaceable service,
// so that tests can answer a box without a person. Nothing here needs
// widgets: a program that links ui_kit gets the desktop service (real boxes);
// one that does not (a server, a plug-in) gets boxes written to the log.
#include <QString>
#include <QUrl>

namespace uikit {

// Box flags as the program passes them: one button set plus one icon.
enum BoxFlags : int {
  BoxOk = 0,
  BoxOkCancel = 1,
  BoxYesNoCancel = 3,
  BoxYesNo = 4,
  BoxIconError = 16,
  BoxIconQuestion = 32,
  BoxIconWarning = 48,
  BoxIconInformation = 64,
};

// Answers of a box.
enum BoxAnswer : int { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

class UiService {
 public:
  virtual ~UiService() = default;
  // Shows a modal box and returns the answer (BoxAnswer). Without widgets
  // the box is written to the log and gets its safe answer.
  virtual int messageBox(const QString& caption, const QString& text, int flags);
  // Opens a document or page with the desktop's program for it; without
  // widgets nothing is opened.
  virtual bool openUrl(const QUrl& url);
};

// The service in use: one a test installed, else the default.
UiService& uiService();
// Installs a service (not owned); null restores the default.
void setUiService(UiService* service);
// The default service (not owned); the desktop service registers itself here.
void setDefaultUiService(UiService* service);

// The answer of a box closed without a choice: never a destructive one.
int safeAnswer(int flags);

}  // namespace uikit

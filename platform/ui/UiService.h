#pragma once
// Message boxes and opening of help pages go through one replaceable service,
// so that tests can answer a box without a person. Nothing here needs
// widgets: a program that links ui_kit gets the desktop service (real boxes);
// one that does not (a server, a plug-in) gets boxes written to the log.
#include <QList>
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

// A service for tests without widgets: while it lives it is the service in
// use; every box is recorded and gets the next scripted answer (with none,
// its safe answer). URLs are recorded, not opened.
class ScriptedUiService : public UiService {
 public:
  struct Box {
    QString caption;
    QString text;
    int flags = 0;
    int answer = 0;
  };

  ScriptedUiService();            // installs itself
  ~ScriptedUiService() override;  // restores the service it replaced
  ScriptedUiService(const ScriptedUiService&) = delete;
  ScriptedUiService& operator=(const ScriptedUiService&) = delete;

  void answer(int next) { answers_.append(next); }
  const QList<Box>& boxes() const { return boxes_; }
  const QList<QUrl>& openedUrls() const { return urls_; }
  void setOpenUrlResult(bool ok) { openResult_ = ok; }
  void clear() {
    boxes_.clear();
    urls_.clear();
  }

  int messageBox(const QString& caption, const QString& text, int flags) override;
  bool openUrl(const QUrl& url) override;

 protected:
  // The scripted answer for the next box, or its safe answer.
  int nextAnswer(int flags) { return answers_.isEmpty() ? safeAnswer(flags) : answers_.takeFirst(); }

 private:
  UiService* previous_;
  QList<int> answers_;
  QList<Box> boxes_;
  QList<QUrl> urls_;
  bool openResult_ = true;
};

}  // namespace uikit

#pragma once
// Message boxes and opening of help pages go through one replaceable service,
// so that tests can answer a box without a person.
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QUrl>
#include <memory>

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

// A real message box for the caption, text and flags (not shown yet).
std::unique_ptr<QMessageBox> makeMessageBox(const QString& caption, const QString& text, int flags,
                                            QWidget* parent = nullptr);
// The answer a click on the button of the box means.
int answerOfButton(const QMessageBox& box, const QAbstractButton* button);
// The button of the box that gives the answer, or null.
QAbstractButton* buttonForAnswer(const QMessageBox& box, int answer);

class UiService {
 public:
  virtual ~UiService() = default;
  // Shows a modal box and returns the answer (BoxAnswer).
  virtual int messageBox(const QString& caption, const QString& text, int flags);
  // Opens a document or page with the desktop's program for it.
  virtual bool openUrl(const QUrl& url);
};

// The service in use; the desktop one unless a test installed its own.
UiService& uiService();
// Installs a service (not owned); null restores the desktop service.
void setUiService(UiService* service);

// What a box showed, as the widget displayed it.
struct ShownBox {
  QString caption;
  QString text;
  int flags = 0;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;  // button texts in the order of the box
  int answer = 0;
};

// A service for tests: every box is built as a real widget, shown (on the
// offscreen platform), recorded and answered by clicking the button of the
// next scripted answer. With no answer scripted a box gets its safe answer
// (OK, or No / Cancel for questions). URLs are recorded, not opened.
class AnsweringUiService : public UiService {
 public:
  AnsweringUiService();            // installs itself
  ~AnsweringUiService() override;  // restores the service it replaced
  AnsweringUiService(const AnsweringUiService&) = delete;
  AnsweringUiService& operator=(const AnsweringUiService&) = delete;

  void answer(int next) { answers_.append(next); }
  const QList<ShownBox>& boxes() const { return boxes_; }
  const QList<QUrl>& openedUrls() const { return urls_; }
  void setOpenUrlResult(bool ok) { openResult_ = ok; }
  void clear() {
    boxes_.clear();
    urls_.clear();
  }

  int messageBox(const QString& caption, const QString& text, int flags) override;
  bool openUrl(const QUrl& url) override;

 private:
  UiService* previous_;
  QList<int> answers_;
  QList<ShownBox> boxes_;
  QList<QUrl> urls_;
  bool openResult_ = true;
};

}  // namespace uikit

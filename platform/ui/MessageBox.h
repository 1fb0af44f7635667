#pragma once
// Real message boxes built from the box flags, the desktop service that shows
// them, and the answering service for tests.
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QUrl>
#include <memory>

#include "platform/ui/UiService.h"

namespace uikit {

// A real message box for the caption, text and flags (not shown yet).
std::unique_ptr<QMessageBox> makeMessageBox(const QString& caption, const QString& text, int flags,
                                            QWidget* parent = nullptr);
// The answer a click on the button of the box means.
int answerOfButton(const QMessageBox& box, const QAbstractButton* button);
// The button of the box that gives the answer, or null.
QAbstractButton* buttonForAnswer(const QMessageBox& box, int answer);

// Shows real modal boxes and opens pages with the desktop's programs.
class DesktopUiService : public UiService {
 public:
  int messageBox(const QString& caption, const QString& text, int flags) override;
  bool openUrl(const QUrl& url) override;
};
DesktopUiService& desktopUiService();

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

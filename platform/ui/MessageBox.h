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

// A real message box for the caption, text and flags (not shown yet). A text
// not written for users (veltrano::UserMessage) is logged and replaced.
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

// Qt's own Russian texts (box buttons, file and colour dialogs, the context
// menus of edit fields) from the system's Qt translations. Every program with
// windows gets them as its application starts; true when they are in place.
bool LoadQtTranslations();

// What a box showed, as the widget displayed it.
struct ShownBox {
  QString caption;
  QString text;
  int flags = 0;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;  // button texts in the order of the box
  int answer = 0;
};

// A service for widget tests: as the scripted service, but every box is
// built as a real widget, shown (on the offscreen platform) and answered by
// clicking the button of the next scripted answer (with none, its safe
// answer: OK, or No / Cancel for questions); boxes() are as the widgets
// showed them.
class AnsweringUiService : public ScriptedUiService {
 public:
  const QList<ShownBox>& boxes() const { return shown_; }
  void clear() {
    ScriptedUiService::clear();
    shown_.clear();
  }

  int messageBox(const QString& caption, const QString& text, int flags) override;

 private:
  QList<ShownBox> shown_;
};

}  // namespace uikit

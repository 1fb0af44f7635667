#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>

#include "platform/base/Error.h"

#include "platform/ui/DialogList.h"

namespace uikit {
namespace {

QMessageBox::StandardButtons buttonsOf(int flags) {
  switch (flags & 0x0F) {
    case BoxOkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case BoxYesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case BoxYesNo:
      return QMessageBox::Yes | QMessageBox::No;
    default:
      return QMessageBox::Ok;
  }
}

QMessageBox::Icon iconOf(int flags) {
  switch (flags & 0xF0) {
    case BoxIconError:
      return QMessageBox::Critical;
    case BoxIconQuestion:
      return QMessageBox::Question;
    case BoxIconWarning:
      return QMessageBox::Warning;
    case BoxIconInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

int answerOfStandard(QMessageBox::StandardButton b) {
  switch (b) {
    case QMessageBox::Yes:
      return AnswerYes;
    case QMessageBox::No:
      return AnswerNo;
    case QMessageBox::Cancel:
      return AnswerCancel;
    default:
      return AnswerOk;
  }
}

QMessageBox::StandardButton standardOfAnswer(int answer) {
  switch (answer) {
    case AnswerYes:
      return QMessageBox::Yes;
    case AnswerNo:
      return QMessageBox::No;
    case AnswerCancel:
      return QMessageBox::Cancel;
    default:
      return QMessageBox::Ok;
  }
}

}  // namespace

std::unique_ptr<QMessageBox> makeMessageBox(const QString& caption, const QString& text, int flags,
                                            QWidget* parent) {
  if (!parent) parent = QApplication::activeModalWidget();
  // The one gate of every box: a developer's text (English, a class or an
  // exception name) is logged and the user reads a plain sentence instead.
  const QString shown = veltrano::UserMessage(text);
  if (shown != text) qWarning().noquote() << "box text kept from the user:" << text;
  auto box = std::make_unique<QMessageBox>(iconOf(flags), caption, shown, buttonsOf(flags), parent);
  box->setTextFormat(Qt::PlainText);
  const auto buttons = buttonsOf(flags);
  box->setDefaultButton(buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok);
  if (buttons.testFlag(QMessageBox::Cancel))
    box->setEscapeButton(QMessageBox::Cancel);
  else if (buttons.testFlag(QMessageBox::No))
    box->setEscapeButton(QMessageBox::No);
  return box;
}

int answerOfButton(const QMessageBox& box, const QAbstractButton* button) {
  if (!button) return safeAnswer(0);
  return answerOfStandard(box.standardButton(const_cast<QAbstractButton*>(button)));
}

QAbstractButton* buttonForAnswer(const QMessageBox& box, int answer) {
  return box.button(standardOfAnswer(answer));
}

int DesktopUiService::messageBox(const QString& caption, const QString& text, int flags) {
  auto box = makeMessageBox(caption, text, flags);
  // An open box is a modal dialog like any other: a client's pick waits for
  // no answer while it stands.
  const DialogRegistration registration(box.get());
  box->exec();
  const QAbstractButton* clicked = box->clickedButton();
  // Closing the box without a button gives the escape answer.
  if (!clicked) return safeAnswer(flags);
  return answerOfButton(*box, clicked);
}

bool DesktopUiService::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool LoadQtTranslations() {
  static QTranslator* installed = nullptr;
  if (!QCoreApplication::instance()) return false;
  if (installed) return true;
  auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                        QStringLiteral("_"), folder)) {
    qWarning("Qt's Russian texts not found in %s (package qt6-translations-l10n)", qPrintable(folder));
    return false;
  }
  if (!QCoreApplication::installTranslator(translator.get())) return false;
  installed = translator.release();
  // A later application object (a test making a second one) loads them again.
  QObject::connect(installed, &QObject::destroyed, [] { installed = nullptr; });
  return true;
}

DesktopUiService& desktopUiService() {
  static DesktopUiService service;
  return service;
}

int AnsweringUiService::messageBox(const QString& caption, const QString& text, int flags) {
  auto box = makeMessageBox(caption, text, flags);
  box->show();
  QApplication::processEvents();
  ShownBox shown;
  shown.caption = box->windowTitle();
  shown.text = box->text();
  shown.flags = flags;
  shown.icon = box->icon();
  for (QAbstractButton* b : box->buttons()) shown.buttons.append(b->text());
  const int wanted = nextAnswer(flags);
  QAbstractButton* button = buttonForAnswer(*box, wanted);
  if (button)
    button->click();
  else
    box->close();
  QApplication::processEvents();
  shown.answer = box->clickedButton() ? answerOfButton(*box, box->clickedButton()) : safeAnswer(flags);
  shown_.append(shown);
  return shown.answer;
}

}  // namespace uikit

#pragma once
// The application-wide exception handler of the catalogue program: an
// exception that reaches the event loop is shown in a warning box (or, for
// the senders that raise harmless ones, not shown) and always written, with
// its class and sender, to standard error and the trace log.
#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

class QObject;

namespace materials {

class EMyExceptionHandler {
 public:
  // The box text: the message when it is written for users, else one plain
  // sentence. The exception class and the sender go to the log only.
  static QString BoxText(const QString& message);
  // Whether the box is left out for this sender.
  static bool Silent(const QObject* sender);
  void HandleException(const QObject* sender, const QString& message, const QString& exceptionClass);
  void HandleException(const QObject* sender, const std::exception& e);
};

// The handler of the process (installed by InstallExceptionHandler).
EMyExceptionHandler* ExceptionHandler();
void InstallExceptionHandler();
void RemoveExceptionHandler();

// Runs a delivery and hands what it throws to the handler; false then.
bool DeliverGuarded(const QObject* receiver, const std::function<bool()>& deliver);

// Also writes a line for a fatal signal before the process dies.
void InstallCrashReport();
// A termination request (SIGTERM, SIGINT, SIGHUP) ends the event loop, so the
// catalogue is closed as after closing the window.
void QuitOnTerminationSignals();

// The application object: every event is delivered under the handler.
class TMaterialsApplication : public QApplication {
 public:
  TMaterialsApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace materials

/*
 * Catches what event delivery throws and reports it, and turns process signals into a crash line
 * or an orderly quit. Each event passes through notify into DeliverGuarded, which hands an
 * exception to the one process-wide handler, or to standard error while none is installed. The
 * handler logs first and then decides on a box. Termination signals take another path: a byte
 * through a socket pair wakes the event loop, which quits there.
 */
#include "apps/Materials/ExceptionHandler.h"

#include <cxxabi.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTreeView>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <typeinfo>

#include "core/Messages.h"
#include "core/Trace.h"
#include "platform/base/Error.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"

namespace materials {

namespace {

std::unique_ptr<EMyExceptionHandler>& instance() {
  static std::unique_ptr<EMyExceptionHandler> h;
  return h;
}

QString demangled(const char* name) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence the free deleter. "St13runtime_error"
  // becomes "std::runtime_error"; on failure the raw name is kept.
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return QString::fromLatin1(status == 0 && d ? d.get() : name);
}

QString senderText(const QObject* sender) {
  if (!sender) return QString();
  QString s = QString::fromLatin1(sender->metaObject()->className());
  if (sender->isWidgetType() && !sender->objectName().isEmpty()) s += "." + sender->objectName();
  return s;
}

extern "C" void reportFatalSignal(int sig) {
  // Only async-signal-safe calls here.
  char line[96];
  // With signal 11 the line has 27 characters, well within the buffer, so n is exactly the length
  // to write.
  const int n = std::snprintf(line, sizeof line, "Materials: fatal signal %d\n", sig);
  if (n > 0) (void)!::write(STDERR_FILENO, line, size_t(n));
  // With the default action restored, the raised signal ends the process instead of entering this
  // function again.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

int gTerminationPipe[2] = {-1, -1};

extern "C" void requestTermination(int) {
  const char c = 1;
  (void)!::write(gTerminationPipe[0], &c, 1);
}

}  // namespace

QString EMyExceptionHandler::BoxText(const QString& message) { return veltrano::UserMessage(message); }

// A null sender fails the cast and gives false, so its message is still shown.
bool EMyExceptionHandler::Silent(const QObject* sender) {
  // A tree of catalogue data asked for its selection while it has none.
  if (const auto* tree = qobject_cast<const QTreeView*>(sender)) return !tree->currentIndex().isValid();
  return false;
}

void EMyExceptionHandler::HandleException(const QObject* sender, const QString& message,
                                          const QString& exceptionClass) {
  // The three texts are filled in one pass, so a "%2" inside the message stays as it is.
  const QString line =
      QStringLiteral("Exception: %1 (%2, %3)").arg(message, exceptionClass, senderText(sender));
  // Written whether or not a box follows, so that nothing goes unseen.
  core::Trace(line);
  std::fprintf(stderr, "Materials: %s\n", line.toLocal8Bit().constData());
  if (Silent(sender)) return;
  uikit::uiService().messageBox(QString::fromUtf8(core::rs::ApplicationTitle), BoxText(message),
                                uikit::BoxIconWarning | uikit::BoxOk);
}

void EMyExceptionHandler::HandleException(const QObject* sender, const std::exception& e) {
  // typeid sees the dynamic type because std::exception is polymorphic, so the log names the
  // derived class.
  QString exceptionClass = demangled(typeid(e).name());
  if (const auto* missing = dynamic_cast<const uikit::WindowNotAvailable*>(&e))
    exceptionClass += " " + missing->entry();
  HandleException(sender, veltrano::LogMessage(e), exceptionClass);
}

EMyExceptionHandler* ExceptionHandler() { return instance().get(); }
void InstallExceptionHandler() {
  if (!instance()) instance() = std::make_unique<EMyExceptionHandler>();
}
void RemoveExceptionHandler() { instance().reset(); }

bool DeliverGuarded(const QObject* receiver, const std::function<bool()>& deliver) {
  try {
    return deliver();
  } catch (const std::exception& e) {
    if (EMyExceptionHandler* h = ExceptionHandler())
      h->HandleException(receiver, e);
    else
      std::fprintf(stderr, "Materials: %s\n", e.what());
  } catch (...) {
    if (EMyExceptionHandler* h = ExceptionHandler())
      h->HandleException(receiver, QStringLiteral("unknown exception"), QStringLiteral("(unknown)"));
    else
      std::fprintf(stderr, "Materials: unknown exception\n");
  }
  // The event counts as not handled, and the event loop goes on.
  return false;
}

void InstallCrashReport() {
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(sig, reportFatalSignal);
}

void QuitOnTerminationSignals() {
  // A second call finds the descriptor set and returns; if the pair can't be made, the signals
  // keep their former action.
  if (gTerminationPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, gTerminationPipe) != 0) return;
  auto* notifier = new QSocketNotifier(gTerminationPipe[1], QSocketNotifier::Read, qApp);
  // Runs in the event loop, where calling Qt is allowed, unlike in a signal handler.
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
    char c;
    (void)!::read(gTerminationPipe[1], &c, 1);
    QCoreApplication::quit();
  });
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) std::signal(sig, requestTermination);
}

bool TMaterialsApplication::notify(QObject* receiver, QEvent* event) {
  // Capturing by reference is enough, as the delivery runs before DeliverGuarded returns.
  return DeliverGuarded(receiver, [&] { return QApplication::notify(receiver, event); });
}

}  // namespace materials

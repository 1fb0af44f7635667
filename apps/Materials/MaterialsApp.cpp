#include "apps/Materials/MaterialsApp.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "apps/Materials/ExceptionHandler.h"
#include "automation/CatalogueProviderHost.h"
#include "automation/Install.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/Designation.h"
#include "catalogue/Install.h"
#include "core/Install.h"
#include "core/Messages.h"
#include "core/Trace.h"
#include "core/widgets/WindowHelpers.h"
#include "main_window/window/MainWindow.h"
#include "main_window/window/SecondaryForms.h"
#include "model/Install.h"
#include "platform/com/Activation.h"
#include "platform/com/Names.h"
#include "platform/com/ServerKit.h"

namespace materials {

void StartUnits(const QStringList& parameters) {
  // One install per layer, lowest first.
  core::Install();
  model::Install();
  catalogue::Install(parameters);
  static bool started = false;
  if (started) return;
  started = true;
  core::Trace(QStringLiteral("+initialization.DMBoldSystem"));
  core::Trace(QStringLiteral("-initialization.DMBoldSystem"));
  InstallExceptionHandler();
}

namespace {

// The messages a user would have seen in boxes, where no user is.
void ReportUnattended() {
  const QList<core::DeferredMessage> messages = core::DeferredMessages();
  core::ClearDeferredMessages();
  for (const core::DeferredMessage& m : messages) {
    core::Trace(m.text);
    std::fprintf(stderr, "Materials: %s\n", m.text.toLocal8Bit().constData());
  }
}

}  // namespace

int RunMaterials(const QStringList& parameters, const QDBusConnection& bus) {
  StartUnits(parameters);
  const bool userMode = parameters.isEmpty();

  core::Trace(QStringLiteral("Application.Initialize begin"));
  const com::ServerSwitches switches = com::parseServerSwitches(QStringList{QString()} + parameters);
  if (auto code = com::handleRegistration(switches, com::busName(QString::fromLatin1(ServerName))))
    return *code;
  // Clients reach this process through its class factory. There is no
  // single-instance guard: a second copy queues for the name and serves
  // once the first one ends.
  automation::CatalogueProviderHost providerHost;
  com::ObjectTable table(bus, QString::fromLatin1(ServerName));
  automation::Install(table, providerHost);
  if (bus.isConnected() && table.publish())
    bus.interface()->registerService(com::busName(QString::fromLatin1(ServerName)),
                                     QDBusConnectionInterface::QueueService,
                                     QDBusConnectionInterface::DontAllowReplacement);
  core::Trace(QStringLiteral("Application.Initialize end"));

  qApp->setQuitOnLastWindowClosed(false);
  // The codifier works on the catalogue's session: one data module.
  auto dataModule = std::make_unique<catalogue::TBoldDataModule>();

  int code = 1;
  if (catalogue::SystemOpened()) {
    core::Trace(QString::fromUtf8("Созданы модули данных"));
    auto window = std::make_unique<mainwindow::TfrmMain>(dataModule->session());
    window->SetAutomationObjectCount([&table] { return table.liveObjects(); });
    core::SetApplicationWindow(window.get());
    core::Trace(QString::fromUtf8("Создана главная форма"));
    if (userMode) mainwindow::CreateSecondaryForms();
    core::Trace(QString::fromUtf8("Созданы дополнительные формы"));
    QObject::connect(window.get(), &mainwindow::TfrmMain::closed, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // A copy started for a client ends with the bus or when its last client
    // is gone.
    QObject::connect(&table, &com::ObjectTable::busLost, qApp, &QCoreApplication::quit);
    QObject::connect(&table, &com::ObjectTable::lastReleased, qApp, [&table, userMode, w = window.get()] {
      if (userMode) {
        w->show();
        return;
      }
      table.stop();
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    if (userMode) window->show();
    code = QCoreApplication::exec();
    core::SetApplicationWindow(nullptr);
    window.reset();
  } else if (userMode) {
    core::ShowDeferredMessages();
  } else {
    // Started for a client: nobody is there to click a box. The causes go
    // to standard error and the trace; the copy answers its clients (the
    // catalogue is not open) until its bus goes, a signal ends it or its
    // last client leaves.
    ReportUnattended();
    QObject::connect(&table, &com::ObjectTable::busLost, qApp, &QCoreApplication::quit);
    QObject::connect(&table, &com::ObjectTable::lastReleased, qApp, [&table] {
      table.stop();
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    QCoreApplication::exec();
  }
  table.stop();
  // The changes that could not be saved are said to a user; an automation
  // copy has nobody to tell.
  if (const QString failure = dataModule->CloseSystem(); !failure.isEmpty() && userMode)
    core::ShowError(QString::fromUtf8(catalogue::rs::NotSavedAtClose) + failure);
  dataModule.reset();
  catalogue::FreeDesignationTranslator();
  return code;
}

}  // namespace materials

#include "dcom_tool/ServerSetup.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "platform/base/SafeFile.h"
#include "platform/com/Activation.h"
#include "platform/com/Names.h"

namespace dcomtool {
namespace {

struct Planned {
  ServerEntry server;
  QString program;  // full path
  QString file;     // activation file
  QByteArray before;
  QByteArray after;
};

// Everything is checked here, before the first write.
QString plan(const ServerEntry& server, const QString& toolFolder, Planned* out) {
  const QString recorded = com::recordedInstallPath(server.busName);
  QString folder = recorded.isEmpty() ? toolFolder : recorded;
  if (!QDir::isAbsolutePath(folder))
    return QString("Место установки %1 задано не полным путём: %2").arg(server.program, folder);
  QString program = QDir::cleanPath(folder + "/" + server.program);
  // The programs moved away from the recorded folder: the tool's own folder,
  // where they are installed together, serves.
  const QString beside = QDir::cleanPath(toolFolder + "/" + server.program);
  if (!recorded.isEmpty() && !QFileInfo(program).exists() && QFileInfo(beside).isFile()) program = beside;
  // The Exec line is one line of the activation file.
  if (program.contains('\n') || program.contains('\r'))
    return QString("Путь к программе %1 содержит перевод строки").arg(server.program);
  const QFileInfo info(program);
  if (!info.isFile()) {
    // Nothing recorded: the program was never registered from where it is.
    if (recorded.isEmpty())
      return QString(
                 "Не найдена программа %1: сервер %2 не зарегистрирован (запустите %2 -RegServer "
                 "из папки, где он установлен)")
          .arg(program, server.program);
    if (program == beside) return QString("Не найдена программа %1").arg(program);
    return QString("Не найдена программа %1 (нет и %2)").arg(program, beside);
  }
  if (!info.isExecutable()) return QString("Программа %1 не является исполняемой").arg(program);

  const QString file = com::activationFilePath(server.busName);
  // An unregistered server stays unregistered: the tool only corrects.
  if (!QFileInfo(file).isFile())
    return QString("Сервер %1 не зарегистрирован: нет файла %2 (запустите %3 -RegServer)")
        .arg(server.busName, file, program);
  QFile current(file);
  if (!current.open(QIODevice::ReadOnly))
    return QString("Не удалось прочитать %1: %2").arg(file, current.errorString());
  *out = {server, program, file, current.readAll(), com::activationFileContent(server.busName, program)};
  return {};
}

}  // namespace

QList<ServerEntry> automationServers() {
  return {{com::busName("Materials"), "Materials"}, {com::busName("Orvando"), "Orvando"}};
}

QString ConfigureServers(const QList<ServerEntry>& servers, const QString& toolFolder, QStringList* written) {
  if (written) written->clear();
  QList<Planned> plans;
  for (const ServerEntry& server : servers) {
    Planned p;
    if (QString error = plan(server, toolFolder, &p); !error.isEmpty()) return error;
    if (p.before != p.after) plans.append(p);
  }
  QList<const Planned*> done;
  for (const Planned& p : std::as_const(plans)) {
    QString error = com::writeActivationFile(p.server.busName, p.program);
    if (error.isEmpty()) {
      done.append(&p);
      continue;
    }
    error = QString("Не удалось записать %1: %2").arg(p.file, error);
    for (const Planned* back : std::as_const(done)) {
      const QString why = veltrano::writeFileAtomically(back->file, back->before);
      if (!why.isEmpty()) error += QString("\nНе удалось вернуть прежний %1: %2").arg(back->file, why);
    }
    return error;
  }
  if (written)
    for (const Planned& p : std::as_const(plans)) written->append(p.file + " -> " + p.program);
  return {};
}

int RunRavlin(const QString& toolFolder) {
  QStringList written;
  const QString error = ConfigureServers(automationServers(), toolFolder, &written);
  if (!error.isEmpty()) {
    std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    return -1;
  }
  // One line either way, so that a fix and a run with nothing to do differ.
  if (written.isEmpty()) {
    std::printf("Изменений не требуется: файлы запуска серверов уже указывают на программы.\n");
    return 0;
  }
  com::reloadBusConfig(QDBusConnection::sessionBus());
  std::printf("Записано: %s\n", written.join("; ").toLocal8Bit().constData());
  return 0;
}

}  // namespace dcomtool

#include "platform/testkit/TempHome.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testkit {

TempHome::TempHome() : oldHome_(qgetenv("VELTRANO_HOME")), oldData_(qgetenv("XDG_DATA_HOME")) {
  qputenv("VELTRANO_HOME", settingsFolder().toUtf8());
  qputenv("XDG_DATA_HOME", (dir_.path() + "/data").toUtf8());
}

TempHome::~TempHome() {
  qputenv("VELTRANO_HOME", oldHome_);
  qputenv("XDG_DATA_HOME", oldData_);
}

void writeFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(content);
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

}  // namespace testkit

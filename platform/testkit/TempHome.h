#pragma once
// A fresh settings folder and data folder for one test.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testkit {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  QString path() const { return dir_.path(); }
  QString settingsFolder() const { return dir_.path() + "/settings"; }
  QString dataFolder() const { return dir_.path() + "/data/veltrano"; }
  // A path inside the temporary folder.
  QString file(const QString& name) const { return dir_.path() + "/" + name; }

 private:
  QTemporaryDir dir_;
  QByteArray oldHome_;
  QByteArray oldData_;
};

// Writes a file (parent folders created); fails the test on error.
void writeFile(const QString& path, const QByteArray& content);
QByteArray readFile(const QString& path);

}  // namespace testkit

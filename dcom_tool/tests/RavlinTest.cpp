// Ravlin as a program against a private bus, the real Orvando and a stand-in
// Materials registered from a folder of its own.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "platform/com/ClientKit.h"
#include "platform/com/Names.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/testkit/TempHome.h"

namespace {

const QString kMaterials = com::busName("Materials");
const QString kOrvando = com::busName("Orvando");

QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

QByteArray serviceText(const QString& busName, const QString& program) {
  return QString("[D-BUS Service]\nName=%1\nExec=%2 -embedding\n").arg(busName, program).toUtf8();
}

ino_t inode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The tool's exit code as its parent sees it. As root, the right to write
// past folder and file modes is dropped, so that those modes hold.
int runTool(const comtest::PrivateBus& bus, const QString& program = RAVLIN_PROGRAM, QString* err = nullptr,
            QString* out = nullptr) {
  QProcess p;
  p.setProcessEnvironment(bus.environment());
  p.setChildProcessModifier([] {
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
  });
  p.start(program, {});
  if (!p.waitForFinished(20000)) {
    p.kill();
    p.waitForFinished(2000);
    return -1;
  }
  if (err) *err = QString::fromLocal8Bit(p.readAllStandardError());
  if (out) *out = QString::fromLocal8Bit(p.readAllStandardOutput());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString serviceFile(const comtest::PrivateBus& bus, const QString& busName) {
  return bus.dataHome() + "/dbus-1/services/" + busName + ".service";
}

// As after the programs moved: both files name a place that is gone.
void writeStaleFiles(const comtest::PrivateBus& bus) {
  for (const QString& name : {kMaterials, kOrvando})
    testkit::writeFile(serviceFile(bus, name), serviceText(name, "/old/place/" + name.section('.', -1)));
}

// Every file of the services folder with its bytes.
std::map<QString, QByteArray> services(const comtest::PrivateBus& bus) {
  std::map<QString, QByteArray> files;
  for (const QFileInfo& f :
       QDir(bus.dataHome() + "/dbus-1/services").entryInfoList(QDir::Files | QDir::Hidden))
    files[f.fileName()] = testkit::readFile(f.filePath());
  return files;
}

class RavlinTest : public ::testing::Test {
 public:  // the failure cases spoil it from outside
  void SetUp() override {
    ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
    ASSERT_TRUE(install.isValid());
    ASSERT_TRUE(QFile::copy(STANDIN_PROGRAM, materials()));
    ASSERT_EQ(bus.run(materials(), {"-RegServer"}), 0);
    ASSERT_EQ(bus.run(ORVANDO_PROGRAM, {"-RegServer"}), 0);
    writeStaleFiles(bus);
  }
  void TearDown() override {
    QFile::setPermissions(servicesFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QString servicesFolder() const { return bus.dataHome() + "/dbus-1/services"; }
  QString serviceFile(const QString& busName) const { return ::serviceFile(bus, busName); }
  QString materials() const { return install.path() + "/Materials"; }
  int runRavlin(QString* err = nullptr, QString* out = nullptr) {
    return runTool(bus, RAVLIN_PROGRAM, err, out);
  }
  std::map<QString, QByteArray> services() const { return ::services(bus); }

  comtest::PrivateBus bus;
  QTemporaryDir install;
};

TEST_F(RavlinTest, WritesBothFullPathsAndAClientsFirstCallThenStartsTheServer) {
  QDBusConnection client = bus.connect("client");
  const QString iface = com::interfaceName("Orvando.IOrvando");
  EXPECT_THROW(com::createInstance(client, "Orvando", "Orvando.CoOrvando", iface), com::RemoteError)
      << "the old place cannot start it";

  EXPECT_EQ(runRavlin(), 0);
  EXPECT_EQ(testkit::readFile(serviceFile(kMaterials)), serviceText(kMaterials, canonical(materials())));
  EXPECT_EQ(testkit::readFile(serviceFile(kOrvando)), serviceText(kOrvando, canonical(ORVANDO_PROGRAM)));

  ASSERT_FALSE(client.interface()->isServiceRegistered(kOrvando).value());
  com::RemoteRefPtr server = com::createInstance(client, "Orvando", "Orvando.CoOrvando", iface);
  ASSERT_TRUE(server);
  EXPECT_TRUE(client.interface()->isServiceRegistered(kOrvando).value());
}

// Each run says in one line what it wrote, or that nothing needed writing.
TEST_F(RavlinTest, SecondRunChangesNothing) {
  QString out;
  ASSERT_EQ(runRavlin(nullptr, &out), 0);
  EXPECT_EQ(out.count('\n'), 1) << out.toStdString();
  EXPECT_TRUE(out.startsWith("Записано: ")) << out.toStdString();
  for (const QString& written : {serviceFile(kMaterials) + " -> " + canonical(materials()),
                                 serviceFile(kOrvando) + " -> " + canonical(ORVANDO_PROGRAM)})
    EXPECT_TRUE(out.contains(written)) << out.toStdString();
  const auto before = services();
  const ino_t materialsFile = inode(serviceFile(kMaterials));
  const ino_t orvandoFile = inode(serviceFile(kOrvando));
  EXPECT_EQ(runRavlin(nullptr, &out), 0);
  EXPECT_EQ(out, "Изменений не требуется: файлы запуска серверов уже указывают на программы.\n");
  EXPECT_EQ(services(), before);
  EXPECT_EQ(inode(serviceFile(kMaterials)), materialsFile) << "not even rewritten";
  EXPECT_EQ(inode(serviceFile(kOrvando)), orvandoFile);
}

struct FailureCase {
  const char* name;
  std::function<void(RavlinTest&)> spoil;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class RavlinFailureTest : public RavlinTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RavlinFailureTest, EndsWithMinusOneAndLeavesThePreviousFiles) {
  GetParam().spoil(*this);
  const auto before = services();
  QString err;
  EXPECT_EQ(runRavlin(&err), 255);
  EXPECT_FALSE(err.trimmed().isEmpty());
  EXPECT_EQ(services(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RavlinFailureTest,
    ::testing::Values(
        FailureCase{"MaterialsRemoved", [](RavlinTest& t) { QFile::remove(t.materials()); }},
        FailureCase{"MaterialsNotExecutable",
                    [](RavlinTest& t) {
                      QFile::setPermissions(t.materials(), QFile::ReadOwner | QFile::WriteOwner);
                    }},
        FailureCase{"FolderInPlaceOfMaterials",
                    [](RavlinTest& t) {
                      QFile::remove(t.materials());
                      QDir().mkpath(t.materials());
                    }},
        FailureCase{"OrvandoUnregistered",
                    [](RavlinTest& t) { t.bus.run(ORVANDO_PROGRAM, {"-UnregServer"}); }},
        FailureCase{"ServicesFolderNotWritable",
                    [](RavlinTest& t) {
                      QFile::setPermissions(t.servicesFolder(), QFile::ReadOwner | QFile::ExeOwner);
                    }},
        // Materials' file is rewritten first, so it must be put back.
        FailureCase{"OrvandosFileNotWritable",
                    [](RavlinTest& t) { QFile::setPermissions(t.serviceFile(kOrvando), QFile::ReadOwner); }}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Materials moved with the tool to a new folder, its recorded one gone:
// found beside the tool; Orvando, still where it was recorded, stays there.
TEST_F(RavlinTest, AProgramGoneFromItsRecordedFolderIsFoundBesideTheTool) {
  QTemporaryDir moved;
  const QString ravlin = moved.path() + "/Ravlin";
  ASSERT_TRUE(QFile::copy(RAVLIN_PROGRAM, ravlin));
  ASSERT_TRUE(QFile::rename(materials(), moved.path() + "/Materials"));
  ASSERT_TRUE(install.remove());
  QString err, out;
  ASSERT_EQ(runTool(bus, ravlin, &err, &out), 0) << err.toStdString();
  EXPECT_EQ(testkit::readFile(serviceFile(kMaterials)),
            serviceText(kMaterials, canonical(moved.path()) + "/Materials"));
  EXPECT_EQ(testkit::readFile(serviceFile(kOrvando)), serviceText(kOrvando, canonical(ORVANDO_PROGRAM)));
  EXPECT_TRUE(out.startsWith("Записано: ")) << out.toStdString();
  // From elsewhere, with nothing beside it, both places are named.
  EXPECT_EQ(runRavlin(&err), 255);
  EXPECT_TRUE(err.startsWith("Не найдена программа ") && err.contains("/Materials (нет и "))
      << err.toStdString();
}

TEST(RavlinToolFolder, ProgramsBesideTheToolServeWhereNoInstallIsRecorded) {
  comtest::PrivateBus bus;
  ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
  QTemporaryDir tools;
  const QString ravlin = tools.path() + "/Ravlin";
  ASSERT_TRUE(QFile::copy(RAVLIN_PROGRAM, ravlin));
  for (const char* name : {"Materials", "Orvando"}) {
    testkit::writeFile(tools.path() + "/" + name, "#!/bin/sh\n");
    QFile::setPermissions(tools.path() + "/" + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  writeStaleFiles(bus);

  EXPECT_EQ(runTool(bus, ravlin), 0);
  const auto written = services(bus);
  EXPECT_EQ(written.at(kMaterials + ".service"),
            serviceText(kMaterials, canonical(tools.path()) + "/Materials"));
  EXPECT_EQ(written.at(kOrvando + ".service"), serviceText(kOrvando, canonical(tools.path()) + "/Orvando"));

  // Nothing recorded and nothing beside this copy: nothing to write.
  QString err;
  EXPECT_EQ(runTool(bus, RAVLIN_PROGRAM, &err), 255);
  EXPECT_TRUE(err.contains("Materials")) << err.toStdString();
  EXPECT_EQ(services(bus), written);
}

// As after scripts/run on a fresh machine: the servers it registered from
// the build are found; one left unregistered is named with what to run.
TEST(RavlinAfterRun, FindsTheServersTheRunScriptRegistered) {
  comtest::PrivateBus bus;
  ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
  ASSERT_EQ(bus.run(ORVANDO_PROGRAM, {"-RegServer"}), 0);
  QString err;
  EXPECT_EQ(runTool(bus, RAVLIN_PROGRAM, &err), 255);
  EXPECT_TRUE(err.contains("Materials -RegServer")) << err.toStdString();

  ASSERT_EQ(bus.run(REGISTER_SERVERS, {BUILD_FOLDER}, &err), 0) << err.toStdString();
  QString out;
  EXPECT_EQ(runTool(bus, RAVLIN_PROGRAM, &err, &out), 0) << err.toStdString();
  EXPECT_TRUE(out.startsWith("Записано: ") || out.startsWith("Изменений не требуется")) << out.toStdString();
  const auto written = services(bus);
  EXPECT_EQ(written.at(kMaterials + ".service"),
            serviceText(kMaterials, canonical(QString(BUILD_FOLDER) + "/apps/Materials/Materials")));
  EXPECT_EQ(written.at(kOrvando + ".service"), serviceText(kOrvando, canonical(ORVANDO_PROGRAM)));
}

}  // namespace

// Service requests: the program's version, the database it works on and
// its alias, and the queue of deferred messages.
#include <QCoreApplication>

#include "automation/Actions.h"
#include "automation/ProviderHost.h"
#include "automation/handlers/Handlers.h"
#include "catalogue/BoldDataModule.h"
#include "core/BORegistry.h"
#include "core/ConfigKeys.h"
#include "core/Messages.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/dbalias/DatabaseKinds.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/pellund/Pellund.h"

namespace automation::handlers {
namespace {

void answerFileVersion(pellund::IBORequest&, pellund::IBOResponse& response) {
  const FileVersionParts v = SplitFileVersion(QString::fromLatin1(VELTRANO_FILE_VERSION));
  response.Attributes().Add("Version", v.Version);
  response.Attributes().Add("Major", v.Major);
  response.Attributes().Add("Minor", v.Minor);
  response.Attributes().Add("Release", v.Release);
  response.Attributes().Add("Build", v.Build);
}

// The kind of the catalogue the program opened; without a data module, the
// configured one.
int catalogueKind() {
  if (catalogue::TBoldDataModule* dm = catalogue::BoldDataModule()) return dm->DatabaseKind;
  core::TBORegistry& settings = core::GetConfigRegistry();
  settings.OpenKey(QLatin1String(core::cfg::Aliases), true);
  return settings.ReadInteger(QLatin1String(core::cfg::AliasesMaterials), true, 0);
}

QString versionMember(const char* member) {
  bo::ObjectSystem* system = Host() ? Host()->ObjectSystem() : nullptr;
  if (!system) return {};
  const bo::ocl::Element version =
      bo::ocl::evaluate(*system, nullptr, QStringLiteral("Version.allInstances->first"));
  return MemberText(version.object, member);
}

// The alias the catalogue is opened with and its login. The login is the
// alias store's: a server's password comes from the server's own means
// (peer authentication, ~/.pgpass), never from here, and an embedded file
// has no login at all.
struct AliasLogin {
  int kind = 0;
  QString alias, user, driver;
};

AliasLogin aliasLogin() {
  AliasLogin a;
  a.kind = catalogueKind();
  a.alias = dbalias::BuildAliasName(QString::fromUtf8(core::rs::BaseAliasName), a.kind);
  const dbalias::AliasDefinition def = dbalias::AliasStore().resolve(a.alias);
  a.driver = def.driver;
  if (def.driver != QLatin1String("QSQLITE")) a.user = def.user;
  return a;
}

// The kind's own name, or the server the alias really reaches when that is
// none of the kinds.
QString driverName(const AliasLogin& a) {
  if (a.driver == QLatin1String("QPSQL")) return QStringLiteral("PostgreSQL");
  const int named = a.kind >= 0 && a.kind < dbalias::DatabaseKindCount ? a.kind : 0;
  return dbalias::DatabaseKindNames[named];
}

// The kind's number; 0 (no kind) when the alias reaches a server none of
// the numbered kinds is, so that no client takes it for one of them.
QString aliasType(const AliasLogin& a) {
  return QString::number(a.driver == QLatin1String("QPSQL") ? int(dbalias::dkUnknown) : a.kind);
}

void answerAliasName(pellund::IBORequest&, pellund::IBOResponse& response) {
  const AliasLogin a = aliasLogin();
  response.Attributes().Clear();
  response.Attributes().Add("Alias", a.alias);
  response.Attributes().Add("UserName", a.user);
  response.Attributes().Add("PassWord", QString());
}

void answerTaskInfo(pellund::IBORequest& request, pellund::IBOResponse& response) {
  answerFileVersion(request, response);
  response.Attributes().Add("TaskVersion", "v1.2");
  const AliasLogin a = aliasLogin();
  response.Attributes().Add("Alias", a.alias);
  response.Attributes().Add("UserName", a.user);
  response.Attributes().Add("Password", QString());
  response.Attributes().Add("ExeFileName", QCoreApplication::applicationFilePath());
  response.Attributes().Add("AliasDriverName", driverName(a));
  response.Attributes().Add("AliasType", aliasType(a));
  response.Attributes().Add("Version.Num", versionMember("Num"));
  response.Attributes().Add("Version.SubNum", versionMember("SubNum"));
}

}  // namespace

FileVersionParts SplitFileVersion(const QString& text) {
  FileVersionParts p;
  p.Version = text.isEmpty() ? QStringLiteral("?") : text;
  QString rest = p.Version;
  for (QString* part : {&p.Major, &p.Minor, &p.Release}) {
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot < 0) break;
    *part = rest.left(dot);
    rest.remove(0, dot + 1);
  }
  p.Build = rest;
  return p;
}

void RegisterServiceHandlers() {
  RegisterAction({"fileversion"}, answerFileVersion);
  RegisterAction({"taskinfo"}, answerTaskInfo);
  RegisterAction({"aliasname"}, answerAliasName);
  // The queue of deferred messages is emptied without being shown.
  RegisterAction({"clearmessages"},
                 [](pellund::IBORequest&, pellund::IBOResponse&) { core::ClearDeferredMessages(); });
}

}  // namespace automation::handlers

// Service requests: the program's version, the database it works on, and
// the queue of deferred messages.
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

void answerTaskInfo(pellund::IBORequest& request, pellund::IBOResponse& response) {
  answerFileVersion(request, response);
  response.Attributes().Add("TaskVersion", "v1.2");
  const int kind = catalogueKind();
  const QString alias = dbalias::BuildAliasName(QString::fromUtf8(core::rs::BaseAliasName), kind);
  // The login is the alias store's: a server login comes from the server's
  // own means (peer authentication, ~/.pgpass), never from here, and an
  // embedded file has none.
  const dbalias::AliasDefinition def = dbalias::AliasStore().resolve(alias);
  response.Attributes().Add("Alias", alias);
  response.Attributes().Add("UserName", def.driver == QLatin1String("QSQLITE") ? QString() : def.user);
  response.Attributes().Add("Password", QString());
  response.Attributes().Add("ExeFileName", QCoreApplication::applicationFilePath());
  const int named = kind >= 0 && kind < dbalias::DatabaseKindCount ? kind : 0;
  response.Attributes().Add("AliasDriverName", dbalias::DatabaseKindNames[named]);
  response.Attributes().Add("AliasType", QString::number(kind));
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
  // The queue of deferred messages is emptied without being shown.
  RegisterAction({"clearmessages"},
                 [](pellund::IBORequest&, pellund::IBOResponse&) { core::ClearDeferredMessages(); });
}

}  // namespace automation::handlers

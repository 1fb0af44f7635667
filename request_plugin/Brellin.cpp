// The exports of the plug-in. Every export catches what its work throws: a
// failure never reaches the host as an exception.
#include "request_plugin/Brellin.h"

#include <QString>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "core/BORegistry.h"
#include "core/Messages.h"
#include "core/Trace.h"
#include "platform/base/Folders.h"
#include "request_plugin/BrellinConfig.h"
#include "request_plugin/BrellinDM.h"
#include "request_plugin/DatabaseSetup.h"
#include "request_plugin/Designation.h"
#include "request_plugin/RestrictiveList.h"
#include "request_plugin/SortamentInfo.h"
#include "request_plugin/Units.h"

namespace {

constexpr char kSystem[] = "BOSYSTEM";
constexpr char kVersion[] = "v1.0";
constexpr char kRestrictiveList[] = "RestrictiveList";
constexpr char kGetAliasName[] = "GetAliasName";
constexpr char kSortamentInfo[] = "SortamentInfo";
// In the order of BOResponseGet's index.
constexpr std::array<const char*, 3> kServices = {kRestrictiveList, kGetAliasName, kSortamentInfo};

constexpr int32_t kTrue = -1;
constexpr int32_t kFalse = 0;

// The plug-in's own settings, alive from load to unload. A static object,
// not a destructor function: at exit, the statics of Qt and of the libraries
// are destroyed before destructor functions run, and this one must save
// before them (it was made after theirs, so it goes first). At dlclose it
// goes with the library.
class PluginLife {
 public:
  // The catalogue's objects and connection belong to the thread that
  // loaded the library.
  const std::thread::id loadingThread = std::this_thread::get_id();

  PluginLife() {
    // The trace of the settings folder belongs to the programs, which empty
    // it at their start: the plug-in only adds to it, when it is there.
    core::StartTrace({}, core::TraceStart::Append);
    // The translator, by its name in the plug-in's own folder only.
    brellin::BindDesignationTranslator();
    brellin::modelServices().designation = brellin::DesignationText;
    try {
      // A damaged file is kept aside and replaced by an empty one; the
      // store says so in a message.
      settings_.LoadFromFile(veltrano::settingsFile("configBrellin.xml"));
      loaded_ = true;
    } catch (const std::exception& e) {
      core::Trace(QStringLiteral("configBrellin.xml: %1").arg(QString::fromUtf8(e.what())));
    }
    traceMessages();
    // Unit bindings come from these settings; without them values stay in
    // their basic units.
    try {
      brellin::InstallUnits(settings_);
    } catch (const std::exception& e) {
      core::Trace(QString::fromUtf8(e.what()));
    }
  }
  ~PluginLife() {
    try {
      if (loaded_) settings_.SaveToFile();
    } catch (const std::exception& e) {
      core::Trace(QString::fromUtf8(e.what()));
    } catch (...) {
      // Nothing may leave a destructor that runs at unload.
      core::Trace(QStringLiteral("configBrellin.xml: not saved"));
    }
    traceMessages();
    brellin::modelServices().designation = nullptr;
    brellin::FreeUnits();
    brellin::FreeDesignationTranslator();
    core::StopTrace();
  }

 private:
  // Nothing in the plug-in shows the messages a program would show in a
  // box: they go to the trace.
  static void traceMessages() {
    for (const core::DeferredMessage& m : core::DeferredMessages()) core::Trace(m.text);
    core::ClearDeferredMessages();
  }

  core::TBORegistry settings_;
  bool loaded_ = false;
};

const PluginLife life;

// Frees the text the variable held and puts a new copy in its place.
void store(char** variable, const char* text) {
  if (!variable) return;
  char* fresh = strdup(text);
  if (!fresh) return;
  std::free(*variable);
  *variable = fresh;
}

QString taken(char* text) {
  const QString out = text ? QString::fromUtf8(text) : QString();
  pellund_free_string(text);
  return out;
}

// Holds a reference to request and response for the time of the call.
struct Held {
  PellundRequest* request;
  PellundResponse* response;
  Held(PellundRequest* q, PellundResponse* r) : request(q), response(r) {
    pellund_request_add_ref(request);
    pellund_response_add_ref(response);
  }
  ~Held() {
    pellund_response_release(response);
    pellund_request_release(request);
  }
};

int32_t asBool(bool value) { return value ? kTrue : kFalse; }

// The catalogue's object system for a request: only on the thread that
// loaded the library, fresh for each request.
bo::PersistenceMapper& catalogueForRequest() {
  if (std::this_thread::get_id() != life.loadingThread)
    throw veltrano::Error(QStringLiteral("Службу вызвали не из того потока, что загрузил модуль запросов"));
  return brellin::EnsureDataModule().FreshSystem();
}

// Runs a service on the catalogue; the reason when it fails.
template <class Service>
std::optional<QString> failureOf(Service service) {
  try {
    service(catalogueForRequest());
    return std::nullopt;
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Внутренняя ошибка модуля запросов");
  }
}

// Any failure of the service ends as error -1 with its reason and no result
// objects; the host goes on.
void answerSortamentInfo(PellundRequest* request, PellundResponse* response) {
  const auto failure = failureOf(
      [&](bo::PersistenceMapper& mapper) { brellin::AnswerSortamentInfo(request, response, mapper); });
  if (!failure) return;
  pellund_objects_clear(pellund_response_objects(response));
  pellund_response_set_error(response, -1, failure->toUtf8().constData());
}

// The handler reports its own failures; reaching the catalogue may fail
// before it runs.
void answerRestrictiveList(PellundRequest* request, PellundResponse* response) {
  const auto failure = failureOf(
      [&](bo::PersistenceMapper& mapper) { brellin::AnswerRestrictiveList(request, response, mapper); });
  if (failure) brellin::FailRestrictiveList(response, -1, brellin::RestrictiveListMessage(-1, *failure));
}

}  // namespace

extern "C" {

void BOFreeString(char* text) { std::free(text); }

int32_t BOResponseCount(void) { return int32_t(kServices.size()); }

bool BOResponseGet(int32_t index, char** system, char** name, char** version) {
  store(system, kSystem);
  store(version, kVersion);
  if (index < 0 || index >= int32_t(kServices.size())) return false;
  store(name, kServices[size_t(index)]);
  return true;
}

bool BOResponse(PellundRequest* request, PellundResponse* response, intptr_t /*reserved*/) {
  if (!request || !response) return false;
  try {
    const Held held(request, response);
    const QString name = taken(pellund_request_name(request));
    if (name == kRestrictiveList) {
      answerRestrictiveList(request, response);
      return true;
    }
    if (name == kSortamentInfo) {
      answerSortamentInfo(request, response);
      return true;
    }
    if (name == kGetAliasName) {
      const QByteArray alias = brellin::ResolveMaterialsAlias().toUtf8();
      return pellund_attributes_add(pellund_response_attributes(response), "AliasName", alias.constData()) !=
             nullptr;
    }
    return false;
  } catch (...) {
    // The C call catches everything itself.
    pellund_response_set_error(response, -1, "Внутренняя ошибка модуля запросов");
    return false;
  }
}

int32_t CreateMSAccessODBCAlias(const char* name, const char* file) {
  try {
    return asBool(name && file &&
                  brellin::CreateAccessDataSource(QString::fromUtf8(name), QString::fromUtf8(file)));
  } catch (...) {
    return kFalse;
  }
}

int32_t CreateInterBaseBDEAlias(const char* alias, const char* file) {
  try {
    return asBool(alias && file &&
                  brellin::CreateCatalogueAlias(QString::fromUtf8(alias), QString::fromUtf8(file)));
  } catch (...) {
    return kFalse;
  }
}

int32_t GetDataBaseFileNameEx(const char* alias, char* buffer, int32_t size) {
  try {
    const QString file = alias ? brellin::DatabaseFileOfAlias(QString::fromUtf8(alias)) : QString();
    return brellin::CopyOut(file, buffer, size);
  } catch (...) {
    return brellin::CopyOut({}, buffer, size);
  }
}

void GetDataBaseFileName(const char* alias, char* buffer) {
  GetDataBaseFileNameEx(alias, buffer, BRELLIN_FILE_NAME_BUFFER);
}

int32_t GetDataBaseFileNameFromConfigEx(const char* settingsFile, const char* baseName, char* buffer,
                                        int32_t size) {
  try {
    QString file;
    if (settingsFile && baseName) {
      const QString alias =
          brellin::AliasFromConfig(QString::fromUtf8(settingsFile), QString::fromUtf8(baseName));
      file = brellin::DatabaseFileOfAlias(alias);
    }
    return brellin::CopyOut(file, buffer, size);
  } catch (...) {
    return brellin::CopyOut({}, buffer, size);
  }
}

void GetDataBaseFileNameFromConfig(const char* settingsFile, const char* baseName) {
  GetDataBaseFileNameFromConfigEx(settingsFile, baseName, nullptr, 0);
}

}  // extern "C"

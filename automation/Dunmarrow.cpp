#include "automation/Dunmarrow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include "core/Trace.h"

namespace automation {

std::unique_ptr<IDunmarrow> CreateDunmarrowDispatcher() {
  // Only the program's own folder: a library found on a search path could
  // be anyone's.
  const QString file = QCoreApplication::applicationDirPath() + "/lib" + DunmarrowLibrary + ".so";
  if (QFileInfo::exists(file)) {
    // Loaded once and kept for the process: dispatchers it made may outlive
    // any one provider.
    static QLibrary library;
    if (!library.isLoaded()) {
      library.setFileName(file);
      if (!library.load()) core::Trace("Dunmarrow: " + library.errorString());
    }
    if (library.isLoaded()) {
      auto create = reinterpret_cast<CreateDunmarrowFunction>(library.resolve(CreateDunmarrowSymbol));
      if (IDunmarrow* d = create ? create() : nullptr) return std::unique_ptr<IDunmarrow>(d);
      core::Trace(QString("Dunmarrow: %1 gave no dispatcher").arg(file));
    }
  }
  return std::make_unique<NullDunmarrow>();
}

}  // namespace automation

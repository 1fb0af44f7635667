#pragma once
// A window context of a test's own: its own object clipboard, a settings
// store over its own file in the settings folder, the units client and the
// selectable classes the test sets (none and any at first), no legacy
// dispatcher. A window handed a session with it shows that it works on what
// its session hands, not on what the program shares.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "catalogue/ClipBoard.h"
#include "catalogue/Session.h"
#include "core/BORegistry.h"
#include "platform/base/Folders.h"
#include "platform/base/SafeFile.h"

namespace cattest {

class OwnWindowContext final : public catalogue::WindowContext {
 public:
  // The settings start empty in a file of that name in the settings folder.
  explicit OwnWindowContext(const QString& settingsFile = QStringLiteral("own-context.xml")) {
    const QString path = veltrano::settingsFile(settingsFile);
    veltrano::writeFileAtomically(path, QByteArray("<config CRC='") + core::ConfigMarker + "'/>");
    settings_.LoadFromFile(path);
  }

  catalogue::TBOClipBoard& clipBoard() const override { return clipBoard_; }
  core::TBORegistry& settings() const override { return settings_; }
  catalogue::TClientPropValuePresentation* units() const override { return unitsClient; }
  const QStringList& selectableClasses() const override { return classes; }
  catalogue::TMaterialsLegacyDataDispatcher* legacyDispatcher() const override { return nullptr; }

  // The session's catalogue with this context.
  catalogue::Session over(catalogue::Session session) const {
    session.context = this;
    return session;
  }

  catalogue::TClientPropValuePresentation* unitsClient = nullptr;
  QStringList classes;

 private:
  mutable catalogue::TBOClipBoard clipBoard_;
  mutable core::TBORegistry settings_;
};

}  // namespace cattest

// "destrace": the designation view lays the designation out (hidden) and
// answers the recorded drawing steps, the extent and the drawing area's
// height. The view is a window of the editors, reached through the opener.
#include "automation/handlers/Designation.h"

#include "automation/Actions.h"
#include "automation/BOMatConst.h"
#include "automation/RequestCommon.h"
#include "catalogue/Session.h"
#include "platform/pellund/Pellund.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace automation::handlers {
namespace {

constexpr int kMinFontSize = 1, kMaxFontSize = 400;

void answerDesignationTrace(pellund::IBORequest& request, pellund::IBOResponse& response) {
  bo::ObjectSystem& system = RequireCatalogue();
  // Read directly: a missing attribute (AllowMissing off) or a value that
  // does not convert fails the call.
  pellund::IBOAttributeCollection& in = request.Attributes();
  const QString objectId = in.ItemByName(QStringLiteral("ObjectID"))->AsString();
  const bool italic = in.ItemByName(QStringLiteral("Italic"))->AsBoolean();
  const pellund::IBOAttribute* size = in.ItemByName(QStringLiteral("FontSize"));
  const int fontSize = size->AsInteger();
  response.Attributes().Clear();
  // The sizes a designation is laid out at; a huge one overflows the extent.
  if (fontSize < kMinFontSize || fontSize > kMaxFontSize)
    return SetResponseError(response, ErrBadValue, rs::BadAttributeValue,
                            {request.Name(), size->Value(), QStringLiteral("FontSize")});
  QSize extent(0, 0);
  int height = 0;
  QString trace;
  uikit::windowOpener().call(editors::kGetDesignationTrace, catalogue::Session{&system}, objectId, italic,
                             fontSize, extent, height, trace);
  response.Attributes().Add(QStringLiteral("Trace"), trace);
  response.Attributes().Add(QStringLiteral("CX"), QString::number(extent.width()));
  response.Attributes().Add(QStringLiteral("CY"), QString::number(extent.height()));
  response.Attributes().Add(QStringLiteral("Height"), QString::number(height));
}

}  // namespace

void RegisterDesignationHandlers() { RegisterAction({"destrace"}, answerDesignationTrace); }

}  // namespace automation::handlers

#include "platform/base/Error.h"

#include <algorithm>

namespace veltrano {

namespace {
bool hasCyrillic(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}
}  // namespace

QString UserMessage(const QString& text) {
  return hasCyrillic(text) ? text : QString::fromUtf8(kInternalFailure);
}

QString UserMessage(const std::exception& e) { return UserMessage(LogMessage(e)); }

QString LogMessage(const std::exception& e) {
  if (const auto* error = dynamic_cast<const Error*>(&e)) return error->message();
  return QString::fromUtf8(e.what());
}

}  // namespace veltrano

#pragma once
// The one exception base of the suite: carries a user-readable message.
#include <QString>
#include <exception>
#include <stdexcept>

namespace veltrano {

class Error : public std::runtime_error {
 public:
  explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const noexcept { return message_; }

 private:
  QString message_;
};

// Said to a user when a failure carries no text written for users.
inline constexpr const char* kInternalFailure = "Действие не выполнено из-за внутренней ошибки программы.";

// What a user is told of a failure. The program speaks Russian, so a text
// without a Cyrillic letter is a developer's (a class or member name, an
// English library message): it stays in the log and the user gets one plain
// sentence. No exception type or object name ever reaches a box.
QString UserMessage(const std::exception& e);
QString UserMessage(const QString& text);
// The developer's text of a failure, for the log.
QString LogMessage(const std::exception& e);

}  // namespace veltrano

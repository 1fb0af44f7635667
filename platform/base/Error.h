#pragma once
// The one exception base of the suite: carries a user-readable message.
#include <QString>
#include <stdexcept>

namespace veltrano {

class Error : public std::runtime_error {
 public:
  explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const noexcept { return message_; }

 private:
  QString message_;
};

}  // namespace veltrano

#pragma once
// A request error with its response error code.
#include "core/Messages.h"
#include "platform/base/Error.h"

namespace automation {

class EBOException : public veltrano::Error {
 public:
  EBOException(int code, const QString& message) : veltrano::Error(message), Code(code) {}
  // The message formatted like FormatMsg.
  static EBOException CreateCode(int code, const QString& format, std::initializer_list<QString> args) {
    return EBOException(code, core::FormatMsg(format, args));
  }
  int Code;
};

}  // namespace automation

#pragma once
// Typed texts of the settings store.
#include <QString>

#include "platform/base/Error.h"

namespace core {

// A text that does not convert, or a value read that is missing.
class EBOConvertError : public veltrano::Error {
 public:
  using veltrano::Error::Error;
};

// One character "1", "T", "Y" → true; "0", "F", "N" → false (either case).
bool TextToBool(const QString& text);
int TextToInt(const QString& text);
QString BoolToText(bool value);
QString IntToText(int value);

}  // namespace core

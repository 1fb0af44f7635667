#include "core/BOStrUtils.h"

#include "core/Messages.h"

namespace core {
namespace {
[[noreturn]] void fail(const QString& text, const char* type) {
  throw EBOConvertError(FormatMsg(Msg(rs::ConvertError), {text, QString::fromLatin1(type)}));
}
}  // namespace

bool TextToBool(const QString& text) {
  if (text.size() == 1) {
    switch (text[0].toUpper().unicode()) {
      case '1':
      case 'T':
      case 'Y':
        return true;
      case '0':
      case 'F':
      case 'N':
        return false;
      default:
        break;
    }
  }
  fail(text, "bool");
}

int TextToInt(const QString& text) {
  bool ok = false;
  const int v = text.toInt(&ok, 10);
  if (!ok) fail(text, "integer");
  return v;
}

QString BoolToText(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
QString IntToText(int value) { return QString::number(value); }

}  // namespace core

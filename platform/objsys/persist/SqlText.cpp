#include "platform/objsys/persist/SqlText.h"

namespace bo::mapping {

namespace {
constexpr int kValueNames = 2048;
}  // namespace

QString placeholders(int n) {
  QString s;
  s.reserve(n * 2);
  for (int i = 0; i < n; ++i) s += i ? QStringLiteral(",?") : QStringLiteral("?");
  return s;
}

const QString& valueName(int n) {
  static const std::vector<QString> names = [] {
    std::vector<QString> out;
    for (int i = 0; i < kValueNames; ++i) out.push_back(QStringLiteral(":v%1").arg(i));
    return out;
  }();
  return names.at(size_t(n));
}

QString valueList(int n) {
  QString s;
  for (int i = 0; i < n; ++i) {
    if (i) s += u',';
    s += valueName(i);
  }
  return s;
}

QString valueRows(int rows, int width) {
  QString s;
  for (int r = 0; r < rows; ++r) {
    s += r ? QStringLiteral(",(") : QStringLiteral("(");
    for (int c = 0; c < width; ++c) {
      if (c) s += u',';
      s += valueName(r * width + c);
    }
    s += u')';
  }
  return s;
}

}  // namespace bo::mapping

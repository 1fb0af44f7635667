#pragma once
// Writing a user's text into an OCL text where a variable cannot stand (a
// window's filter clause, a saved search's expression). Header only, so
// layers that only build OCL texts need not link the evaluator.
#include <QString>

namespace bo::ocl {

// The value as one OCL string literal: in quotes, a quote inside doubled,
// as the lexer reads it.
inline QString stringLiteral(const QString& value) {
  QString text = value;
  return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// A user's text as a regular expression that matches it literally: every
// character of the expression syntax escaped, nothing else.
inline QString escapeRegExp(const QString& text) {
  static const QString special = QStringLiteral("\\^$.|?*+()[]{}");
  QString out;
  out.reserve(text.size() * 2);
  for (QChar c : text) {
    if (special.contains(c)) out += QLatin1Char('\\');
    out += c;
  }
  return out;
}

}  // namespace bo::ocl

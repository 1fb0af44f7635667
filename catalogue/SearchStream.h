#pragma once
// Search-condition files (*.src): one code page 1251 text of fields, each a
// three-character length (decimal, blanks on the right) and that many
// characters of value; no header, no line breaks.
#include <QByteArray>
#include <QString>

#include "platform/base/Error.h"

namespace bo {
class BusinessObject;
class ObjectSystem;
}  // namespace bo

namespace catalogue {

// A file that does not read, or a value that has no field form.
class TSearchFileError : public veltrano::Error {
 public:
  using veltrano::Error::Error;
};

inline constexpr int kMaxSearchFieldLength = 999;

class TSearchStream {
 public:
  TSearchStream() = default;
  // The whole file, read position at its start; TSearchFileError when it
  // cannot be read.
  static TSearchStream CreateFromFile(const QString& fileName);
  static TSearchStream FromBytes(const QByteArray& bytes);
  // Writes the whole text, replacing the file; TSearchFileError on failure.
  void SaveToFile(const QString& fileName) const;
  const QByteArray& Bytes() const { return bytes_; }

  static QString FormatLength(int length);
  // A value longer than 999 characters is refused (TSearchFileError).
  void WriteString(const QString& text);
  void WriteInteger(int value);
  // Up to 15 significant digits with "." as the decimal separator.
  void WriteFloat(double value);
  void WriteBool(bool value);
  // Class name and identifier; two empty fields for none.
  void WriteObject(bo::BusinessObject* object);

  // Every read raises TSearchFileError on a length that is no number, on a
  // text that ends inside a field, on a value of the wrong form.
  QString ReadField();
  QString ReadString() { return ReadField(); }
  int ReadInteger();
  // Either "." or "," as the decimal separator.
  double ReadFloat();
  bool ReadBool();
  // None for two empty fields; an object the catalogue no longer has, or
  // of another class than `className` (when given), raises.
  bo::BusinessObject* ReadObject(bo::ObjectSystem& system, const QString& className = QString());

 private:
  QByteArray bytes_;
  qsizetype pos_ = 0;
};

}  // namespace catalogue

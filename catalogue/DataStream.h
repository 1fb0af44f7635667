#pragma once
// The byte stream that sortament-instance hashes are taken over, and its
// CRC-64 (reflected ECMA-182 polynomial, start value all ones, no final
// inversion).
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace catalogue {

inline constexpr quint64 kCrc64Start = ~quint64(0);

// Continues `state` over `length` bytes and returns the new state.
quint64 UpdateCRC64(const void* data, qsizetype length, quint64& state);
// The CRC-64 of the bytes, started with all ones.
quint64 CalcCRC64(const void* data, qsizetype length);

// The text in code page 1251, as stored hashes were made; a character the
// code page lacks becomes "?".
QByteArray ToCodePage1251(const QString& text);
// The text of code page 1251 bytes (a byte the code page leaves empty gives
// U+FFFD).
QString FromCodePage1251(const QByteArray& bytes);
// Whether every character of the text has a byte in code page 1251.
bool WritableInCodePage1251(const QString& text);

// A CRC as the signed decimal text stored in HashCode ("-1" for all ones).
QString HashCodeText(quint64 crc);

// A growable in-memory stream with typed writes; integers little-endian.
class TDataStream {
 public:
  virtual ~TDataStream() = default;
  virtual void Clear();
  // 4 bytes, two's complement.
  virtual void WriteInteger(qint32 value);
  virtual void WriteInt64(qint64 value);
  // The code page 1251 bytes, then one zero byte.
  virtual void WriteString(const QString& text);
  // The value with its top bit cleared, written as a 4-byte integer.
  virtual void WriteByte(quint8 value);

  // Over the whole content.
  quint64 GetCRC64() const;
  const QByteArray& Bytes() const { return bytes_; }
  qsizetype Size() const { return bytes_.size(); }

 private:
  QByteArray bytes_;
};

}  // namespace catalogue

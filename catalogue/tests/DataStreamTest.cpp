// The data stream's bytes and its CRC-64.
#include <gtest/gtest.h>

#include <iconv.h>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <memory>

#include "catalogue/DataStream.h"

using catalogue::CalcCRC64;
using catalogue::TDataStream;

namespace {

// Bit by bit, straight from the polynomial: the reference for the tables.
quint64 bitwiseCrc64(const QByteArray& bytes) {
  // The register starts with all bits set and is not inverted at the end, so empty input gives all
  // ones. Bits are taken lowest first, hence the right shifts and the polynomial in its reversed
  // form.
  quint64 crc = ~quint64(0);
  for (char b : bytes) {
    crc ^= quint8(b);
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xC96C5795D7870F42ull : crc >> 1;
  }
  return crc;
}

// Upper-case pairs separated by spaces, the form of the expected bytes in the table below.
QString hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')).toUpper(); }

}  // namespace

// Besides the checksum this fixes the text form of a hash: the 64 bits read as a signed decimal
// number, so all ones give -1 and the top bit alone gives the smallest value.
TEST(DataStream, CrcCheckValues) {
  EXPECT_EQ(CalcCRC64("123456789", 9), 0x66A2364420E6C605ull);
  EXPECT_EQ(CalcCRC64(nullptr, 0), ~quint64(0));
  TDataStream empty;
  EXPECT_EQ(empty.GetCRC64(), ~quint64(0));
  EXPECT_EQ(catalogue::HashCodeText(empty.GetCRC64()), "-1");
  EXPECT_EQ(catalogue::HashCodeText(0x66A2364420E6C605ull), "7395533204333446661");
  EXPECT_EQ(catalogue::HashCodeText(0x8000000000000000ull), "-9223372036854775808");
}

TEST(DataStream, CrcOfEveryLengthAndSplitMatchesTheBitwiseForm) {
  QByteArray data(300, Qt::Uninitialized);
  // The fixed seed makes a failing length repeatable.
  QRandomGenerator rng(17);
  for (char& c : data) c = char(rng.bounded(256));
  // Runs from 0 to 300 inclusive, so the empty input and the odd tails after whole groups of bytes
  // are covered.
  for (int length = 0; length <= data.size(); ++length) {
    const QByteArray part = data.left(length);
    ASSERT_EQ(CalcCRC64(part.constData(), part.size()), bitwiseCrc64(part)) << length;
  }
  // Continued over pieces of odd sizes, from an odd address.
  quint64 state = catalogue::kCrc64Start;
  // The step stays between 1 and 23 and runs 1, 4, 13, 17, 6, so pieces start at 1, 2, 6, 19 and
  // 36. The last one is cut to what is left.
  for (int at = 1, step = 1; at < data.size(); at += step, step = step * 3 % 23 + 1)
    catalogue::UpdateCRC64(data.constData() + at, std::min<qsizetype>(step, data.size() - at), state);
  EXPECT_EQ(state, bitwiseCrc64(data.mid(1)));
}

TEST(DataStream, BytesOfEachTypedWrite) {
  // Integers lie low byte first, and strings are in code page 1251 with a closing zero; a
  // character outside it becomes 3F, the question mark. WriteByte fills four bytes and drops the
  // top bit: 0xFF gives 7F 00 00 00 and 0x80 gives four zeros.
  struct Row {
    const char* write;
    std::function<void(TDataStream&)> act;
    QString bytes;
  } rows[] = {
      {"WriteString abc", [](TDataStream& s) { s.WriteString("abc"); }, "61 62 63 00"},
      {"WriteString empty", [](TDataStream& s) { s.WriteString(""); }, "00"},
      {"WriteString Cyrillic", [](TDataStream& s) { s.WriteString("Ст3 ё№"); }, "D1 F2 33 20 B8 B9 00"},
      {"WriteString outside 1251", [](TDataStream& s) { s.WriteString("Ω"); }, "3F 00"},
      {"WriteInteger 1", [](TDataStream& s) { s.WriteInteger(1); }, "01 00 00 00"},
      {"WriteInteger -2", [](TDataStream& s) { s.WriteInteger(-2); }, "FE FF FF FF"},
      {"WriteInteger 0x12345678", [](TDataStream& s) { s.WriteInteger(0x12345678); }, "78 56 34 12"},
      {"WriteInt64 1", [](TDataStream& s) { s.WriteInt64(1); }, "01 00 00 00 00 00 00 00"},
      {"WriteInt64 -1", [](TDataStream& s) { s.WriteInt64(-1); }, "FF FF FF FF FF FF FF FF"},
      {"WriteByte 0x41", [](TDataStream& s) { s.WriteByte(0x41); }, "41 00 00 00"},
      {"WriteByte 0xFF", [](TDataStream& s) { s.WriteByte(0xFF); }, "7F 00 00 00"},
      {"WriteByte 0x80", [](TDataStream& s) { s.WriteByte(0x80); }, "00 00 00 00"},
  };
  for (const Row& row : rows) {
    TDataStream s;
    row.act(s);
    EXPECT_EQ(hex(s.Bytes()), row.bytes) << row.write;
    EXPECT_EQ(s.GetCRC64(), bitwiseCrc64(s.Bytes())) << row.write;
  }
  TDataStream s;
  s.WriteString("abc");
  s.WriteInteger(7);
  // Must reset the checksum along with the bytes, leaving the stream like a new one.
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.GetCRC64(), ~quint64(0));
}

// The C library's converter is on every system; Qt's, where it has one, too.
TEST(DataStream, CodePageAgreesWithTheSystemConverters) {
  // Naming the byte order keeps iconv from writing a byte-order mark, which would not fit into the
  // single char16_t below.
  const iconv_t libc = iconv_open("UTF-16LE", "CP1251");
  ASSERT_NE(libc, iconv_t(-1)) << "no code page 1251 in the C library";
  // Closes the converter even when an assertion leaves the test early.
  const std::unique_ptr<void, int (*)(iconv_t)> closing(libc, iconv_close);
  QStringDecoder qt("windows-1251");
  for (int b = 0; b < 256; ++b) {
    if (b == 0x98) continue;  // no character in the code page
    char in = char(b);
    char16_t out = 0;
    char* from = &in;
    auto* to = reinterpret_cast<char*>(&out);
    // iconv moves the pointers and lowers both counters, so they are set up afresh for each byte.
    size_t left = 1, room = sizeof out;
    ASSERT_NE(iconv(libc, &from, &left, &to, &room), size_t(-1)) << b;
    const QString ch(QChar{out});
    EXPECT_EQ(catalogue::ToCodePage1251(ch), QByteArray(1, char(b))) << b;
    EXPECT_EQ(catalogue::FromCodePage1251(QByteArray(1, char(b))), ch) << b;
    if (qt.isValid()) {
      EXPECT_EQ(qt.decode(QByteArray(1, char(b))), ch) << b;
    }
  }
}

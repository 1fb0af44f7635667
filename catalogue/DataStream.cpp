/*
 * Turns typed values and text into a fixed byte sequence and computes a CRC-64 over it.
 * TDataStream collects the bytes, sending text through the code page 1251 conversion, and GetCRC64
 * runs the checksum over the whole buffer. UpdateCRC64 picks carry-less multiplication or the
 * lookup tables by length and processor, and both must give the same state. Hashes are compared
 * with stored ones, so a change to byte order, terminators or substitution characters would make
 * equal content look different.
 */
#include "catalogue/DataStream.h"

#include <QtEndian>
#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VELTRANO_CRC_CLMUL 1
#endif

namespace catalogue {

namespace {

// Bit 63 stands for x^0 and the x^64 term is implied, which is why the code shifts right.
constexpr quint64 kPolynomial = 0xC96C5795D7870F42ull;

// Slicing-by-8: table k gives the CRC of a byte followed by k zero bytes.
struct Crc64Tables {
  std::array<std::array<quint64, 256>, 8> t{};
  constexpr Crc64Tables() {
    for (unsigned i = 0; i < 256; ++i) {
      quint64 c = i;
      // For i = 128 seven plain shifts bring the bit down to 1 and the eighth step yields the
      // polynomial itself, so t[0][128] equals kPolynomial.
      for (int b = 0; b < 8; ++b) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
      t[0][i] = c;
    }
    // Each entry appends one zero byte to the entry of table k-1, so t[0] must be complete and k
    // must rise.
    for (unsigned i = 0; i < 256; ++i)
      for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  }
};

constexpr Crc64Tables kTables;

quint64 tableUpdate(const unsigned char* p, qsizetype length, quint64 crc) {
  const auto& t = kTables.t;
  for (; length >= 8; length -= 8, p += 8) {
    quint64 word;
    std::memcpy(&word, p, 8);
    // Read as little-endian, the first byte lands in the low bits. Seven bytes follow it in the
    // word, so it is looked up in t[7], and the last byte in t[0].
    crc ^= qFromLittleEndian(word);
    crc = t[7][crc & 0xFF] ^ t[6][(crc >> 8) & 0xFF] ^ t[5][(crc >> 16) & 0xFF] ^ t[4][(crc >> 24) & 0xFF] ^
          t[3][(crc >> 32) & 0xFF] ^ t[2][(crc >> 40) & 0xFF] ^ t[1][(crc >> 48) & 0xFF] ^ t[0][crc >> 56];
  }
  // Takes the 0 to 7 bytes left over: 20 bytes make two rounds of eight and four single steps.
  for (; length > 0; --length, ++p) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return crc;
}

#ifdef VELTRANO_CRC_CLMUL

// x^n mod P in the reflected form (bit i holds the coefficient of x^(63-i)).
constexpr quint64 xPowerModP(int n) {
  // Starts at x^0, the top bit, and multiplies by x on each step; n = 1 gives bit 62, and n = 64
  // gives kPolynomial.
  quint64 v = quint64(1) << 63;
  for (int i = 0; i < n; ++i) v = (v >> 1) ^ ((v & 1) ? kPolynomial : 0);
  return v;
}

// Carry-less folding: 16 bytes A ahead of the data by d bits become
// lo(A)*(x^(d+63) mod P) + hi(A)*(x^(d-1) mod P) (one power less than the
// distance because a carry-less product of reflected values is one bit
// short). Four lanes fold 64 bytes at a time; the 16 bytes left are then
// run through the table from a zero state, which gives their remainder.
#define VELTRANO_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

VELTRANO_CLMUL_TARGET inline __m128i fold(__m128i a, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11));
}

VELTRANO_CLMUL_TARGET inline __m128i load(const unsigned char* q) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

// Needs at least 16 bytes, as the first block is loaded before any length test; UpdateCRC64 sends
// 32 or more.
VELTRANO_CLMUL_TARGET quint64 clmulUpdate(const unsigned char* p, qsizetype length, quint64 crc) {
  // The low half serves lo(A) and the high half hi(A). For 16 bytes d is 128, giving 191 and 127;
  // for 64 bytes d is 512, giving 575 and 511.
  const __m128i fold16 = _mm_set_epi64x(qint64(xPowerModP(127)), qint64(xPowerModP(191)));
  const __m128i fold64 = _mm_set_epi64x(qint64(xPowerModP(511)), qint64(xPowerModP(575)));
  // The incoming state is mixed into the first eight bytes here, which is why the final table run
  // starts from zero.
  __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi64_si128(qint64(crc)));
  if (length >= 128) {
    __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
    p += 64;
    length -= 64;
    for (; length >= 64; p += 64, length -= 64) {
      x0 = _mm_xor_si128(fold(x0, fold64), load(p));
      x1 = _mm_xor_si128(fold(x1, fold64), load(p + 16));
      x2 = _mm_xor_si128(fold(x2, fold64), load(p + 32));
      x3 = _mm_xor_si128(fold(x3, fold64), load(p + 48));
    }
    // The lanes lie 16 bytes apart, so each fold moves the sum onto the next lane, in data order.
    // With 200 bytes, 64 are loaded, two rounds take 128, and the last 8 go to the table.
    x0 = _mm_xor_si128(fold(x0, fold16), x1);
    x0 = _mm_xor_si128(fold(x0, fold16), x2);
    x0 = _mm_xor_si128(fold(x0, fold16), x3);
  } else {
    p += 16;
    length -= 16;
  }
  for (; length >= 16; p += 16, length -= 16) x0 = _mm_xor_si128(fold(x0, fold16), load(p));
  alignas(16) unsigned char rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), x0);
  return tableUpdate(p, length, tableUpdate(rest, 16, 0));
}

// Until this is initialised it reads as false, so an earlier call merely takes the table path.
const bool kHasClmul = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");

#endif

// Unicode code points of the bytes 0x80..0xBF of code page 1251 (0 where the
// code page has none); 0xC0..0xFF are А..я in order.
constexpr char16_t kUpper1251[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

char to1251(char16_t c) {
  if (c < 0x80) return char(c);
  if (c >= 0x0410 && c <= 0x044F) return char(0xC0 + (c - 0x0410));
  // The zero entry cannot match, because U+0000 has already returned above.
  for (int i = 0; i < 64; ++i)
    if (kUpper1251[i] == c) return char(0x80 + i);
  return '?';
}

}  // namespace

quint64 UpdateCRC64(const void* data, qsizetype length, quint64& state) {
  const auto* p = static_cast<const unsigned char*>(data);
#ifdef VELTRANO_CRC_CLMUL
  if (length >= 32 && kHasClmul) return state = clmulUpdate(p, length, state);
#endif
  return state = tableUpdate(p, length, state);
}

quint64 CalcCRC64(const void* data, qsizetype length) {
  quint64 state = kCrc64Start;
  return UpdateCRC64(data, length, state);
}

QByteArray ToCodePage1251(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  // Works per UTF-16 unit, so a character outside the basic plane becomes two question marks.
  for (QChar c : text) out.append(to1251(c.unicode()));
  return out;
}

QString FromCodePage1251(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  for (char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    if (u < 0x80)
      out.append(QChar(u));
    else if (u >= 0xC0)
      out.append(QChar(char16_t(0x0410 + (u - 0xC0))));
    else
      out.append(QChar(kUpper1251[u - 0x80] ? kUpper1251[u - 0x80] : char16_t(0xFFFD)));
  }
  return out;
}

bool WritableInCodePage1251(const QString& text) {
  for (QChar c : text)
    if (c.unicode() != u'?' && to1251(c.unicode()) == '?') return false;
  return true;
}

QString HashCodeText(quint64 crc) { return QString::number(qint64(crc)); }

void TDataStream::Clear() { bytes_.clear(); }

void TDataStream::WriteInteger(qint32 value) {
  const qint32 le = qToLittleEndian(value);
  bytes_.append(reinterpret_cast<const char*>(&le), sizeof le);
}

void TDataStream::WriteInt64(qint64 value) {
  const qint64 le = qToLittleEndian(value);
  bytes_.append(reinterpret_cast<const char*>(&le), sizeof le);
}

void TDataStream::WriteString(const QString& text) {
  bytes_.append(ToCodePage1251(text));
  // The zero byte keeps neighbouring strings apart: "ab", "c" and "a", "bc" give different bytes.
  bytes_.append('\0');
}

// For example 0xFF is written as 7F 00 00 00.
void TDataStream::WriteByte(quint8 value) { WriteInteger(value & 0x7F); }

quint64 TDataStream::GetCRC64() const { return CalcCRC64(bytes_.constData(), bytes_.size()); }

}  // namespace catalogue

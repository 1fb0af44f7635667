// The designation text of a sortament instance from the XML description its
// designation builder writes: the pattern's fields with their prefixes and
// values, read the way the builder draws them. A run of fields chained to
// the right is one block; a line field stands for a fraction, written
// "numerator / denominator"; the blocks that follow to the right are joined
// by one blank. The values arrive as the builder formats them (display
// units, masks removed), so they are written unchanged.
#include "designation_translator/Trevant.h"

#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kProperty = 1;
constexpr int kSpecial = 2;
constexpr int kLine = 4;
constexpr int kRight = 1;
constexpr int kAbove = 2;
constexpr int kBelow = 3;
// Fractions inside fractions deeper than this are not written: a description
// that deep is damaged, and the stack stays bounded.
constexpr int kMaxDepth = 200;

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::string toUtf8(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; *p; ++p) {
    char32_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(p[1]) - 0xDC00);
      ++p;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone half of a pair
    }
    appendUtf8(out, c);
  }
  return out;
}

std::u16string toUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + size_t(length) > text.size()) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    char32_t c = length == 1 ? b : b & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
    i += size_t(length);
    if (c >= 0x10000) {
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

// A special character is "font:code". The symbol font's codes stand for
// other letters than their number says; those a designation uses are mapped.
std::string specialCharacter(std::string_view spec) {
  const size_t colon = spec.find(':');
  if (colon == std::string_view::npos) return {};
  const std::string font(spec.substr(0, colon));
  const long code = std::strtol(std::string(spec.substr(colon + 1)).c_str(), nullptr, 10);
  if (code <= 0 || code > 0xFFFF) return {};
  char32_t c = char32_t(code);
  std::string lower;
  for (char ch : font) lower += char(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
  if (lower == "symbol") {
    static const struct {
      int code;
      char32_t unicode;
    } kSymbol[] = {{0xB0, U'°'}, {0xB1, U'±'}, {0xB4, U'×'}, {0xC6, U'∅'}, {0xA3, U'≤'}, {0xB3, U'≥'},
                   {0xB9, U'≠'}, {0xBB, U'≈'}, {0xD7, U'·'}, {0x44, U'Δ'}, {0x66, U'φ'}, {0x6D, U'μ'},
                   {0x57, U'Ω'}, {0x61, U'α'}, {0x62, U'β'}, {0x6C, U'λ'}, {0x73, U'σ'}, {0x74, U'τ'}};
    for (const auto& s : kSymbol)
      if (s.code == code) c = s.unicode;
  }
  std::string out;
  appendUtf8(out, c);
  return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Joins two texts with `separator`, or one blank when none is given, but
// never doubles the blanks a prefix already brings.
void join(std::string& text, const std::string& next, std::string_view separator = " ") {
  if (next.empty()) return;
  if (text.empty()) {
    text = next;
    return;
  }
  if (separator == " " && (isBlank(text.back()) || isBlank(next.front()))) separator = "";
  text += separator;
  text += next;
}

class Translation {
 public:
  explicit Translation(bool dropLeadingPrefix) : dropLeading_(dropLeadingPrefix) {}

  // The blocks from `first` rightwards, each block's own run and its stacks.
  // Without the blanks at its ends: where it stands decides the separator.
  std::string chain(pugi::xml_node first, int depth) const {
    std::string text;
    for (pugi::xml_node block = first; block;) block = oneBlock(block, depth, text);
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
  }

 private:
  static int type(pugi::xml_node f) { return f.attribute("FieldType").as_int(); }
  static pugi::xml_node child(pugi::xml_node f, int alignment) {
    for (pugi::xml_node c = f.child("FieldDef"); c; c = c.next_sibling("FieldDef"))
      if (c.attribute("Alignment").as_int() == alignment) return c;
    return {};
  }

  // Writes the block starting at `first` onto `text`; answers the block after it.
  pugi::xml_node oneBlock(pugi::xml_node first, int depth, std::string& text) const {
    std::vector<pugi::xml_node> run;
    pugi::xml_node next;
    for (pugi::xml_node f = first;;) {
      run.push_back(f);
      pugi::xml_node c = child(f, kRight);
      if (!c) break;
      if ((type(first) == kLine) != (type(c) == kLine)) {
        next = c;
        break;
      }
      f = c;
    }
    std::string own;
    int shown = 0;
    for (pugi::xml_node f : run) {
      const std::string value = f.attribute("Value").as_string();
      if (type(f) == kProperty && value.empty()) continue;  // no value: neither shown nor its prefix
      const std::string prefix =
          shown++ == 0 && dropLeading_ ? std::string() : f.attribute("Prefix").as_string();
      if (type(f) == kSpecial) {
        own += prefix + specialCharacter(value);
      } else if (type(f) != kLine && !value.empty()) {
        own += prefix + value;
      }
    }
    std::string stack;
    if (depth < kMaxDepth) {
      const std::string upper = chain(child(first, kAbove), depth + 1);
      const std::string lower = chain(child(first, kBelow), depth + 1);
      stack = upper;
      if (!upper.empty() && !lower.empty()) stack += type(first) == kLine ? " / " : "/";
      stack += lower;
    }
    own += stack;
    join(text, own);
    return next;
  }

  bool dropLeading_;
};

}  // namespace

extern "C" TREVANT_EXPORT void TranslateSortamentExDesignation(char16_t** result, const char16_t* xml,
                                                               std::int32_t mode) {
  (void)mode;  // the same text serves the windows and the requests
  if (!result) return;
  *result = nullptr;
  if (!xml) return;
  pugi::xml_document doc;
  const std::string source = toUtf8(xml);
  if (!doc.load_buffer(source.data(), source.size(), pugi::parse_default, pugi::encoding_utf8)) return;
  const pugi::xml_node root = doc.child("FieldDefs");
  if (!root) return;
  const bool dropLeading = std::string_view(root.child_value("Options")) != "0";
  const std::string text = Translation(dropLeading).chain(root.child("FieldDef"), 0);
  if (text.empty()) return;
  const std::u16string out = toUtf16(text);
  auto* buffer = static_cast<char16_t*>(std::malloc((out.size() + 1) * sizeof(char16_t)));
  if (!buffer) return;
  std::memcpy(buffer, out.data(), out.size() * sizeof(char16_t));
  buffer[out.size()] = 0;
  *result = buffer;
}

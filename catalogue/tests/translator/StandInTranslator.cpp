// A stand-in for the outside designation translator, built by the tests: it
// joins the prefix and value of every field in document order and marks the
// mode, so a test can tell its text from the XML description.
#include <QString>
#include <QXmlStreamReader>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" Q_DECL_EXPORT void TranslateSortamentExDesignation(char16_t** result, const char16_t* xml,
                                                              std::int32_t mode) {
  QXmlStreamReader reader(QString::fromUtf16(xml));
  QString text = mode == 1 ? QString() : QStringLiteral("[auto] ");
  while (!reader.atEnd()) {
    if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("FieldDef")) {
      const auto attributes = reader.attributes();
      text += attributes.value(QLatin1String("Prefix")).toString() +
              attributes.value(QLatin1String("Value")).toString();
    }
  }
  const size_t bytes = (size_t(text.size()) + 1) * sizeof(char16_t);
  auto* out = static_cast<char16_t*>(std::malloc(bytes));
  std::memcpy(out, text.utf16(), bytes);
  *result = out;
}

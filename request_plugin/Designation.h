#pragma once
// The designation of a sortament instance as the plug-in builds it: the XML
// description of its pattern with the field values, passed through the
// suite's translator when the plug-in's folder holds it.
#include <QString>
#include <QStringList>
#include <optional>

#include "request_plugin/MClasses.h"

namespace brellin {

// The plug-in always asks for the user-interface text.
inline constexpr int kTranslatorMode = 1;

// Loads the translator (trevant::Library: its file name only, never a scan
// of any folder) from `folder` (empty: the folder of the library that holds
// this code, libbrellin.so);
// false, leaving none bound, when the file or its export is missing.
bool BindDesignationTranslator(const QString& folder = QString());
void FreeDesignationTranslator();
// The translator's text (empty when it writes none), or the XML itself
// without a translator.
QString TranslateDesignation(const QString& xml, int mode);

class TSortamentExDesignation {
 public:
  explicit TSortamentExDesignation(TSortamentEx* instance) : instance_(instance) {}
  // "FieldDefs" with, when the instance's link has a GOST_TU, the field
  // tree of its pattern, then "Masks", then "Options".
  QString GetXML();
  // The value text of one field; a failure gives empty text.
  QString GetFieldValue(TFieldDef* definition);

 private:
  const QStringList& masks();
  bool removeLeadingPrefix();
  TSortamentEx* instance_;
  std::optional<QStringList> masks_;
};

// The designation text of an instance: its XML, translated in mode 1.
QString DesignationText(TSortamentEx* instance);

}  // namespace brellin

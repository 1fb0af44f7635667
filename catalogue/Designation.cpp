/*
 * Describes a sortament instance as XML, using its designation pattern, and turns that into the
 * text to show or store. SetSortamentEx makes sure the pattern has a field, GetXML starts at
 * RootField and asks FieldValue for the contents, and TranslateDesignation passes the result to
 * one translator shared by the whole process. Without a translator the XML itself comes back, so
 * code that stores a name goes through DesignationToStore, which drops it. The end of the code
 * holds the table of attribute expressions with their captions.
 */
#include "catalogue/Designation.h"

#include <QCoreApplication>
#include <sstream>

#include "catalogue/DesignationLayout.h"
#include "catalogue/InstanceHash.h"
#include "catalogue/LookUps.h"
#include "core/BOXMLUtils.h"
#include "core/Messages.h"
#include "core/SharedServices.h"
#include "core/ValueTexts.h"
#include "designation_translator/TranslatorLibrary.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "model/hooks/SharedHooks.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/ocl/ValueText.h"

namespace catalogue {

namespace {

// ---- translator: process-wide, from LoadDesignationTranslator to FreeDesignationTranslator

trevant::Library& translator() {
  static trevant::Library t;
  return t;
}

// ---- system property definitions and named settings

// The instance's own first value of the definition.
TPropValue* ownValue(TSortamentEx* instance, TPropDef* def) {
  if (!def) return nullptr;
  auto links = instance->Get_propDefProperties();
  for (int i = 0; i < links.Count(); ++i) {
    TProperties* link = links.GetItem(i);
    if (link->Get_propDef() != def) continue;
    auto values = link->Get_propValue();
    // A matching link without values does not end the search; a later link of the same definition
    // may still supply one.
    if (values.Count() > 0) return values.GetItem(0);
  }
  return nullptr;
}

}  // namespace

// ---- translator

bool LoadDesignationTranslator(const QString& folder) {
  return translator().Load(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder);
}

void FreeDesignationTranslator() { translator().Free(); }

bool DesignationTranslatorLoaded() { return translator().Loaded(); }

QString TranslateDesignation(const QString& xml, int mode) { return translator().Translate(xml, mode); }

// ---- pattern helpers

TFieldDef* EnsureDesignationPattern(TDesignationPattern* pattern) {
  if (!pattern) return nullptr;
  auto fields = pattern->Get_fieldDef();
  const QString text = QString::fromUtf8(kNoPatternText);
  // Type 3 is literal text, which FieldValue returns as it stands, so the notice needs no
  // evaluation.
  if (fields.Count() == 0) {
    auto* field = pattern->system().create<TFieldDef>();
    field->Set_FieldType(3);
    field->Set_Alignment(0);
    field->Set_Expression(text);
    field->Set_designationPattern(pattern);
    return field;
  }
  if (fields.Count() == 1) {
    TFieldDef* only = fields.GetItem(0);
    // Only blank literal text is replaced. A single field of another type stays as it is, even
    // with an empty expression, and the result is then null.
    if (only->Get_FieldType() == 3 && only->Get_Expression().trimmed().isEmpty()) {
      only->Set_Expression(text);
      return only;
    }
  }
  return nullptr;
}

TPropDef* GetMaskedPropDef(TSortamentEx* instance) { return GetMaskedPropDef(instance->system()); }

TPropDef* GetMaskedPropDef(bo::ObjectSystem& system) {
  return FindPropDefByStatus(system, modelhooks::kMaskedStatus, 1, QString::fromLatin1(kHiddenMaskCode));
}

// Asking for the text can change the model: SetSortamentEx may add or fill a pattern field, and a
// hash equal to kNoHashCode is computed and set. Without a translator the text is the XML, which
// is not blank, so the no-pattern text does not replace it.
QString GetSortamentExDesignation(TSortamentEx* instance) {
  TSortamentExDesignation d;
  d.SetSortamentEx(instance);
  QString text = TranslateDesignation(d.GetXML(), kModeUserInterface);
  if (text.trimmed().isEmpty()) text = QString::fromUtf8(kNoPatternText);
  if (instance->Get_HashCode() == QLatin1String(kNoHashCode))
    instance->Set_HashCode(ComputeHashCode(instance));
  return text;
}

QString DesignationToStore(TSortamentEx* instance) {
  // Called even when no translator is loaded, so the missing hash is still filled in before the
  // text is dropped.
  const QString text = GetSortamentExDesignation(instance);
  return DesignationTranslatorLoaded() ? text : QString();
}

QString InstanceNameToStore(TSortamentEx* instance) {
  const QString name = DesignationToStore(instance).trimmed();
  // Without a translator the stored designation is empty, so the name becomes "?".
  return name.isEmpty() ? QStringLiteral("?") : name;
}

void InstallDesignationServices(model::ModelServices& services) {
  // Unlike GetSortamentExDesignation, this listener neither replaces a blank text nor sets the
  // hash; the hash has a listener of its own below.
  services.sortamentExDesignation.add([](TSortamentEx* instance, QString& text) {
    TSortamentExDesignation designation;
    designation.SetSortamentEx(instance);
    text = TranslateDesignation(designation.GetXML(), kModeUserInterface);
  });
  services.sortamentExHashCode.add(
      [](TSortamentEx* instance, QString& text) { text = ComputeHashCode(instance); });
  services.typoSizeKey.add([](const QString& value, QString& key) { key = core::MakeTypoSizeKey(value); });
}

FontSpec ParseFontSpec(const QString& text) {
  const int colon = text.indexOf(QLatin1Char(':'));
  FontSpec spec;
  spec.fontName = colon < 0 ? text : text.left(colon);
  bool ok = false;
  const int code = colon < 0 ? 0 : text.mid(colon + 1).trimmed().toInt(&ok);
  // A code that is no number or lies outside 1 to 65535 leaves the character empty while the font
  // name is kept. "F:176" gives font F and U+00B0; "F" alone gives just the font.
  if (ok && code > 0 && code <= 0xFFFF) spec.character = QString(QChar(char16_t(code)));
  return spec;
}

QString MakeFontSpec(const QString& fontName, int code) {
  return QStringLiteral("%1:%2").arg(fontName).arg(code);
}

// ---- the designation

TSortamentExDesignation::TSortamentExDesignation() { resetExtents(); }
TSortamentExDesignation::~TSortamentExDesignation() = default;

// Keeps a plain pointer and does not own the instance, which must outlive its use here. The cached
// prefix setting is not reset when the instance changes.
void TSortamentExDesignation::SetSortamentEx(TSortamentEx* instance) {
  instance_ = instance;
  if (instance && instance->Get_designationPattern())
    EnsureDesignationPattern(instance->Get_designationPattern());
}

bool TSortamentExDesignation::RemoveLeadingPrefix() {
  // Minus one means not read yet. Set the instance before the first call: without one the default
  // 1 is cached and the setting is not looked up later.
  if (leadingPrefix_ < 0) {
    leadingPrefix_ = 1;
    if (instance_) {
      PropDefVariables items = VariablesOf(instance_->system());
      leadingPrefix_ = core::ReadIntVariable(items, QString::fromLatin1(core::DesignationPrefixSetting), 1);
    }
  }
  // Any setting other than 1 counts as no.
  return leadingPrefix_ == 1;
}

QStringList TSortamentExDesignation::masks() {
  QStringList list;
  if (!instance_) return list;
  auto items = GetMaskedPropDef(instance_)->Get_items();
  // Blank items are passed on too, so FieldValue has to skip them.
  for (int i = 0; i < items.Count(); ++i) list << items.GetItem(i)->Get_ItemValue();
  return list;
}

TFieldDef* TSortamentExDesignation::RootField() const {
  TDesignationPattern* pattern = instance_ ? instance_->Get_designationPattern() : nullptr;
  if (!pattern) return nullptr;
  auto fields = pattern->Get_fieldDef();
  for (int i = 0; i < fields.Count(); ++i)
    if (!fields.GetItem(i)->Get_basedOn()) return fields.GetItem(i);
  return nullptr;
}

// Types 0 and 1 read from the instance, so one must be set. GetXML ensures this by asking for
// fields only after it has found the instance's link.
QString TSortamentExDesignation::FieldValue(TFieldDef* field) {
  switch (field->Get_FieldType()) {
    case 0: {
      QString text;
      try {
        // The expression is evaluated with the instance as its starting object.
        text = bo::ocl::valueText(bo::ocl::evaluate(instance_->system(), instance_, field->Get_Expression()));
      } catch (const veltrano::Error&) {
        text.clear();  // a field that cannot be evaluated shows nothing
      }
      // Bit 0 of the status marks a field for masking. Masks apply in list order, each to what the
      // earlier ones left: mask "ABC" turns "Xabc1" into "X1". Trimming comes last, so spaces
      // bared at the ends by a removal go as well.
      if (field->Get_Status() & 1)
        for (const QString& mask : masks())
          if (!mask.isEmpty()) text.remove(mask, Qt::CaseInsensitive);
      return text.trimmed();
    }
    case 1: {
      TPropValue* value = ownValue(instance_, field->Get_propDef());
      return value ? value->Get_Format() : QString();
    }
    case 2:
    case 3:
      return field->Get_Expression();
    default:
      return QString();
  }
}

// Tells a missing property value from a blank one, for which FieldValue returns an empty string in
// both cases.
bool TSortamentExDesignation::FieldShown(TFieldDef* field) {
  if (field->Get_FieldType() != 1) return true;
  return ownValue(instance_, field->Get_propDef()) != nullptr;
}

QString TSortamentExDesignation::GetXML() {
  pugi::xml_document doc;
  pugi::xml_node root = core::AddChildElement(doc, QStringLiteral("FieldDefs"));
  core::SetNodeText(core::AddChildElement(root, QStringLiteral("Options")),
                    RemoveLeadingPrefix() ? QStringLiteral("1") : QStringLiteral("0"));
  TSortamentMaterial* link = instance_ ? instance_->Get_sortamentMaterial() : nullptr;
  // Without a link, or without the link's gost_TU, the description holds only the Options element.
  // With both, the Masks element is written even when the pattern has no root field or the mask
  // list is empty.
  if (link && link->Get_gost_TU()) {
    if (TFieldDef* field = RootField())
      modelhooks::AddFieldDefElement(root, field, [this](TFieldDef* f) { return FieldValue(f); });
    pugi::xml_node maskList = core::AddChildElement(root, QStringLiteral("Masks"));
    for (const QString& mask : masks())
      core::SetNodeText(core::AddChildElement(maskList, QStringLiteral("Mask")), mask);
  }
  std::ostringstream out;
  // pugixml writes UTF-8 by default, which is what fromStdString expects; changing the encoding
  // here would garble Cyrillic text.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return QString::fromStdString(out.str());
}

QString TSortamentExDesignation::GetTrace() const {
  std::ostringstream out;
  trace_.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return QString::fromStdString(out.str());
}

void TSortamentExDesignation::resetExtents() {
  // The extremes lie at the far ends of the int range, so the first coordinate merged by maximum
  // or minimum replaces them. The constructor calls this, so the zeros in the class declaration do
  // not last.
  RightMost = -2147483647;
  BottomMost = -2147483647;
  TopMost = 2147483647;
}

// ---- attribute expressions

TEnvList::TEnvList(const QString& className) {
  // For any other class name the list stays empty, and Count is 0.
  if (className.toUpper() != QLatin1String("GOST_TU")) return;
  // The order matters: a position in FillStrings is the same index that GetItem takes and
  // IndexOfExpression returns.
  static const char* const kItems[][2] = {
      {"typoSizeValue.itemValue", "Типоразмер"},
      {"code", "Код"},
      {"sortamentMaterial.gost_TU.name", "ТУ.Документ"},
      {"sortamentMaterial.sortament.name", "Сортамент.Наименование"},
      {"sortamentMaterial.sortament.gost_SORT.name", "Сортамент.Документ"},
      {"sortamentMaterial.sortament.shape.name", "Сортамент.Форма"},
      {"sortamentMaterial.material.name", "Материал.Наименование"},
      {"sortamentMaterial.material.gost_MAT.name", "Материал.Документ"},
  };
  for (const auto& item : kItems) items_.push_back({QString::fromLatin1(item[0]), core::Msg(item[1])});
}

const TEnvItem* TEnvList::GetItem(int index) const {
  // Out-of-range indexes give null, so the -1 of a failed IndexOfExpression can be passed straight
  // in.
  return index >= 0 && index < Count() ? &items_[size_t(index)] : nullptr;
}

QStringList TEnvList::FillStrings() const {
  QStringList captions;
  for (const TEnvItem& item : items_) captions << item.caption;
  return captions;
}

// The match is exact, including case: "code" gives 1, while "Code" gives -1.
int TEnvList::IndexOfExpression(const QString& expression) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[size_t(i)].expression == expression) return i;
  return -1;
}

}  // namespace catalogue

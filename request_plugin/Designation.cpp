// Designations of sortament instances in the plug-in, and its translator.
#include "request_plugin/Designation.h"

#include <pugixml.hpp>
#include <sstream>

#include "core/BOXMLUtils.h"
#include "core/SharedServices.h"
#include "designation_translator/TranslatorLibrary.h"
#include "model/hooks/SharedHooks.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/ocl/ValueText.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace brellin {

namespace {

// One translator for the process, made at first use. Binding, freeing and translating all act on
// it, so a binding serves every later DesignationText.
trevant::Library& translator() {
  static trevant::Library t;
  return t;
}

// The first property definition of the status, read from the database
// where the system has one; the status goes in as a variable.
TPropDef* propDefOfStatus(bo::ObjectSystem& system, int status) {
  bo::ocl::Variables variables;
  variables.set(QStringLiteral("varStatus"), bo::ocl::Element::fromValue(status));
  const QString text = QStringLiteral("PropDef.allInstances->select(status=varStatus)");
  // With a mapper the query goes through evaluateQuery, which can reach the database; a system
  // without one is searched in memory with the same text and variables.
  auto* mapper = bo::PersistenceMapper::of(system);
  const bo::ocl::Element found = mapper ? bo::evaluateQuery(*mapper, text, &variables)
                                        : bo::ocl::evaluate(system, nullptr, text, &variables);
  // The result may be one object or a list. An empty list, or an object of another class, gives
  // null, which both callers take as "not configured".
  if (found.kind == bo::ocl::Element::Kind::Object) return dynamic_cast<TPropDef*>(found.object);
  return found.objects.empty() ? nullptr : dynamic_cast<TPropDef*>(found.objects.front());
}

}  // namespace

bool BindDesignationTranslator(const QString& folder) {
  // Without a folder: the folder of the library (or program) this code is
  // linked into.
  return translator().Load(
      folder.isEmpty() ? trevant::FolderOfCode(reinterpret_cast<const void*>(&BindDesignationTranslator))
                       : folder);
}

void FreeDesignationTranslator() { translator().Free(); }

QString TranslateDesignation(const QString& xml, int mode) { return translator().Translate(xml, mode); }

// The list is created before the definition is looked for, so a missing definition is remembered
// as an empty list. Otherwise each field that removes masks would query again.
const QStringList& TSortamentExDesignation::masks() {
  if (!masks_) {
    masks_.emplace();
    if (TPropDef* masked = propDefOfStatus(instance_->system(), modelhooks::kMaskedStatus)) {
      auto items = masked->Get_items();
      for (int i = 0; i < items.Count(); ++i) masks_->append(items.GetItem(i)->Get_ItemValue());
    }
  }
  return *masks_;
}

// The setting is an item "name~value" of the "Variables" definition; read
// only, the default 1 when it is missing or no number.
bool TSortamentExDesignation::removeLeadingPrefix() {
  TPropDef* variables = propDefOfStatus(instance_->system(), modelhooks::kVariablesStatus);
  if (!variables) return true;
  // The "~" belongs to the prefix, so a longer setting name that begins the same way is not taken
  // for this one. The first matching item decides: "name~0" gives false, "name~ 2" gives true, and
  // "name~abc" falls back to true.
  const QString prefix = QString::fromLatin1(core::DesignationPrefixSetting) + QLatin1Char('~');
  auto items = variables->Get_items();
  for (int i = 0; i < items.Count(); ++i) {
    const QString text = items.GetItem(i)->Get_ItemValue();
    if (!text.startsWith(prefix)) continue;
    bool ok = false;
    const int value = text.mid(prefix.size()).trimmed().toInt(&ok);
    return !ok || value != 0;
  }
  return true;
}

// Without an instance, a link or a GOST_TU the result is a lone empty "FieldDefs" element. With a
// GOST_TU but no pattern, "Masks" and "Options" are still written.
QString TSortamentExDesignation::GetXML() {
  pugi::xml_document doc;
  pugi::xml_node root = core::AddChildElement(doc, QStringLiteral("FieldDefs"));
  TSortamentMaterial* link = instance_ ? instance_->Get_sortamentMaterial() : nullptr;
  TGOST_TU* conditions = link ? link->Get_gost_TU() : nullptr;
  if (conditions) {
    if (TDesignationPattern* pattern = conditions->Get_designationPattern()) {
      auto fields = pattern->Get_fieldDef();
      // A field based on no other is the root of the pattern's tree. The loop stops at the first
      // one, so a single tree is written.
      for (int i = 0; i < fields.Count(); ++i)
        if (!fields.GetItem(i)->Get_basedOn()) {
          // The shared hook builds the elements and calls back here for the value texts, which
          // keeps the evaluation against this instance in GetFieldValue.
          modelhooks::AddFieldDefElement(root, fields.GetItem(i),
                                         [this](TFieldDef* f) { return GetFieldValue(f); });
          break;
        }
    }
    pugi::xml_node maskList = core::AddChildElement(root, QStringLiteral("Masks"));
    for (const QString& mask : masks())
      core::SetNodeText(core::AddChildElement(maskList, QStringLiteral("Mask")), mask);
    core::SetNodeText(core::AddChildElement(root, QStringLiteral("Options")),
                      removeLeadingPrefix() ? QStringLiteral("1") : QStringLiteral("0"));
  }
  std::ostringstream out;
  // Raw and without a declaration: the text carries no added line breaks or indentation for the
  // translator to meet.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return QString::fromStdString(out.str());
}

QString TSortamentExDesignation::GetFieldValue(TFieldDef* definition) {
  try {
    // The type says where the text comes from: 0 evaluates the expression on the instance, 1 takes
    // a property value, 2 and 3 give the expression's own text unchanged. Any other type is empty.
    switch (definition->Get_FieldType()) {
      case 0: {
        QString text;
        try {
          text = bo::ocl::valueText(
              bo::ocl::evaluate(instance_->system(), instance_, definition->Get_Expression()));
        } catch (const std::exception&) {
          text.clear();
        }
        // Only fields with the lowest status bit set lose their masks, wherever they occur and in
        // any case: mask "abc" turns "10 ABC" into "10 ", which the trim below makes "10". Empty
        // masks are passed over.
        if (definition->Get_Status() & 1)
          for (const QString& mask : masks())
            if (!mask.isEmpty()) text.remove(mask, Qt::CaseInsensitive);
        return text.trimmed();
      }
      case 1: {
        TPropDef* def = definition->Get_propDef();
        if (!def) return {};
        auto links = instance_->Get_propDefProperties();
        for (int i = 0; i < links.Count(); ++i) {
          TProperties* link = links.GetItem(i);
          // Definitions are matched by ObjectID, not by pointer. A matching link without values
          // does not end the search; a later link of the same definition may still supply the
          // text.
          if (!link->Get_propDef() || link->Get_propDef()->Get_ObjectID() != def->Get_ObjectID()) continue;
          if (auto values = link->Get_propValue(); values.Count() > 0) return values.GetItem(0)->Get_Format();
        }
        return {};
      }
      case 2:
      case 3:
        return definition->Get_Expression();
      default:
        return {};
    }
  } catch (const std::exception&) {
    return {};
  }
}

// The helper object lives for this one call, so the masks are read at most once per instance and
// are not carried over to the next.
QString DesignationText(TSortamentEx* instance) {
  TSortamentExDesignation designation(instance);
  return TranslateDesignation(designation.GetXML(), kTranslatorMode);
}

}  // namespace brellin

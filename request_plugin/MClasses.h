#pragma once
// The plug-in's own model "BrellinClasses": classes generated from
// BrellinModel.json (namespace brellin), an older and smaller form of the
// catalogue's business model over the same tables. Its hooks and
// derivations are in MClasses.cpp; what they need from outside the model
// (units, designations) comes through modelServices().
#include <QString>
#include <functional>

#include "request_plugin/MClasses_classes.h"
#include "request_plugin/MClasses_lists.h"

namespace brellin {

struct ModelServices {
  // The display value of a basic-unit value bound to a key; unset: unchanged.
  std::function<double(const QString& key, double value)> toDisplay;
  // The designation and identifier of the unit bound to a key.
  std::function<QString(const QString& key)> unitDesignation;
  std::function<QString(const QString& key)> unitID;
  // The designation text of a sortament instance; unset: its name.
  std::function<QString(TSortamentEx*)> designation;
};
ModelServices& modelServices();

// Registers the model (once per process) and answers it.
const bo::ModelInfo& Model();

// "V" and the 32 upper-case hexadecimal digits of a new GUID.
QString NewObjectID();

// The name marker of documents, removed from their display names.
extern const QString kSortMarker;

// A number as the plug-in writes it: above a million in exponent form with
// ten significant digits ("2E+0006"), else the general form with up to 15
// significant digits, in exponent form only below 0.00001.
QString NumberText(double value, QChar decimal);
// "0", or the number with "+" in front of a positive one.
QString SignedNumberText(double value, QChar decimal);
// The same with the decimal comma of the derived value texts.
inline QString FormatNumber(double value) { return NumberText(value, QLatin1Char(',')); }
inline QString FormatDeviation(double value) { return SignedNumberText(value, QLatin1Char(',')); }

}  // namespace brellin

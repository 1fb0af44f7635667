#pragma once
// Members derived by a text (OCL in the model description) are computed by
// an evaluator the object core does not know: objsys_ocl installs it before
// main in every program that links it. Reading such a member with none
// installed raises ObjectError.
#include <QStringView>
#include <QVariant>
#include <vector>

namespace bo {

class BusinessObject;
class ObjectSystem;
class Subscriber;

// What a text gave: nothing, a value (attributes) or objects (roles).
struct TextResult {
  enum class Kind { Nil, Value, Objects };
  Kind kind = Kind::Nil;
  QVariant value;
  std::vector<BusinessObject*> objects;
};

// Evaluates `text` on `self`, subscribing `subscriber` to everything it reads.
using TextEvaluator = TextResult (*)(ObjectSystem& system, BusinessObject* self, QStringView text,
                                     Subscriber* subscriber);

// The evaluator installed, or null.
TextEvaluator textEvaluator();
// Installs an evaluator; returns the one it replaced (null removes it).
TextEvaluator setTextEvaluator(TextEvaluator evaluator);

// Evaluates through the installed evaluator; ObjectError naming the text
// when none is installed.
TextResult evaluateText(ObjectSystem& system, BusinessObject* self, QStringView text, Subscriber* subscriber);

}  // namespace bo

#pragma once
// OCL look-ups run in the database where they can be: a text
// `<Class>.allInstances->select(<condition>)`, optionally followed by more
// operations (evaluated in memory on the rows found), whose condition
// compares stored attributes and single links with literals, variables or
// nil (and `link.attribute` with a value), joined by and/or/not, with
// toUpper and sqlLikeCaseInsensitive where
// the server folds Cyrillic case. Values always go in as bound parameters.
#include <QString>
#include <QStringView>
#include <QVariantList>

#include "platform/base/Error.h"
#include "platform/objsys/ocl/Ocl.h"

namespace bo {

class PersistenceMapper;
struct ClassInfo;
namespace ocl {
struct SyntaxNode;
}

// The text (or a part of it) has no SQL form here.
class NotTranslatable : public veltrano::Error {
 public:
  using veltrano::Error::Error;
};

enum class EvalMode {
  Memory,              // load the extents the text names, evaluate in memory
  DatabaseThenMemory,  // in the database when translatable, else in memory
  DatabaseOnly,        // in the database or NotTranslatable
};

// The SQL form of an extent and its condition.
struct SqlSelect {
  const ClassInfo* cls = nullptr;
  QString where;  // "1=1" for the whole extent
  QVariantList values;
};

// Translates an `allInstances` or `allInstances->select(...)` node.
SqlSelect translateSelect(const PersistenceMapper& mapper, const ocl::SyntaxNode& node,
                          const ocl::Variables* variables = nullptr);

// `text LIKE pattern` (both SQL) ignoring case as the program folds it,
// with % and _ the only special characters. A null text reads as empty,
// as in memory. NotTranslatable where the database folds Latin only.
QString likeIgnoringCase(const PersistenceMapper& mapper, const QString& text, const QString& pattern);

// Evaluates `text` with the object system as context. `inDatabase`, when
// given, tells whether the database answered the select.
ocl::Element evaluateQuery(PersistenceMapper& mapper, QStringView text,
                           const ocl::Variables* variables = nullptr,
                           EvalMode mode = EvalMode::DatabaseThenMemory, bool* inDatabase = nullptr);

}  // namespace bo

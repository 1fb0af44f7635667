#pragma once
// A search of the catalogue: a list of conditions with what is searched for
// (result kind), the tree it starts from (searched kind) and an optional
// restriction of the area. The search turns into OCL texts: a source
// collection, a navigation from it to the objects sought, and one Boolean
// test per condition. The search dialog and the "search" request share it.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/base/Error.h"
#include "units_server/client/OrvandoClient.h"

namespace bo {
class BusinessObject;
class ObjectSystem;
}  // namespace bo
class TPropDef;
class TExternalPropDef;

namespace catalogue {

class TSearchStream;
class TSearchConditionList;

// Result kinds; also the item order of the dialog's "Искать" list.
enum TSearchResultKind {
  srMaterials = 0,
  srProcessings,
  srShapes,
  srDocuments,
  srSortamentEx,
  srClassification
};
// Searched kinds: the tree a search starts from.
enum TSearchedKind { skMaterials = 0, skProcessings, skShapes, skDocuments, skClassification };
// Condition kinds.
enum TConditionKind { ckProperty = 0, ckName, ckDescription, ckCode, ckDefinedSize, ckDesignation };
// Text operators (comparison operators are 0 to 5, see OperatorSymbols).
enum TTextOperator { toSqlLike = -1, toFullMatch = 0, toBeginsWith = 1, toContains = 2 };

// "Материалы" ... "Объекты внешней классификации", by result kind.
const QStringList& ResultKindCaptions();
// "=", "<>", ">", "<", "<=", ">=" and their captions "Равно" ... "Не меньше".
const QStringList& OperatorSymbols();
const QStringList& OperatorCaptions();
// The OCL type names of the document classes 0 to 3 ("GOST_MAT" ...).
const QStringList& DocumentClassNames();

// The condition kinds offered for a result kind, in list order: caption and
// condition kind.
std::vector<std::pair<QString, int>> FillConditionKinds(int resultKind);
// The position of a condition kind in that list; 0 for kinds not in it.
int ConditionKindIndex(int resultKind, int conditionKind);

// The comparison form of an operator (0 to 5) and a column of
// TSearchCondition::NumberBounds, with %1 for the lowest and %2 for the
// highest number equal to the compared one; empty out of range.
QString NumberForm(int op, int column);
// A number as an OCL text that reads back as the same double.
QString NumberLiteral(double value);

// The units server's unit of that identifier; null without a server, for
// an empty or unknown identifier, or when the server fails.
orvando::IMUnit ServerUnit(const QString& id);

class TSearchCondition {
 public:
  explicit TSearchCondition(int kind);
  void Clear();
  void SetUnit(const orvando::IMUnit& unit) { Unit = unit; }

  // The OCL test on a candidate object; empty when the condition cannot be
  // tested (no definition, an operator out of range, a failed conversion).
  QString GetExpression() const;
  bool IsSimpleCondition() const;
  QString GetDisplayText() const;

  QString GetNumberTest() const;
  // The parts of the number test: the numbers equal to the compared one
  // (it within the precision a stored number keeps, the same in the
  // database and in memory) and the column of the comparison forms (whole
  // range, partial inclusion, external). None when the test is empty.
  struct NumberBounds {
    double low = 0;
    double high = 0;
    int column = 0;
  };
  std::optional<NumberBounds> GetNumberBounds() const;
  QString GetEnumTest() const;
  QString GetBooleanTest() const;
  QString GetTextTest() const;
  QString GetTextMatch(const QString& member) const;

  // Reads fields 1 to 10 of a condition; TSearchFileError when they do not
  // read or name what the catalogue no longer has.
  static std::unique_ptr<TSearchCondition> CreateFromStream(TSearchStream& stream, bo::ObjectSystem& system);
  void SaveToStream(TSearchStream& stream) const;

  TSearchConditionList* Owner = nullptr;
  int Kind = ckName;
  int Operator = -1;
  TPropDef* PropDef = nullptr;
  TExternalPropDef* ExternalPropDef = nullptr;
  double Number = 0;
  orvando::IMUnit Unit;  // null: none
  bool WholeRange = true;
  QString Text;

 private:
  // The number in the unit the stored member holds; none when a
  // conversion was asked for and failed.
  std::optional<double> comparedNumber() const;
};

class TSearchConditionList {
 public:
  explicit TSearchConditionList(int reserved = 0) : Reserved(reserved) {}
  TSearchConditionList(const TSearchConditionList&) = delete;
  TSearchConditionList& operator=(const TSearchConditionList&) = delete;

  int Count() const { return int(conditions_.size()); }
  TSearchCondition* GetItem(int index) const { return conditions_.at(size_t(index)).get(); }
  TSearchCondition* AddCondition(int kind);
  void Delete(int index);
  void Clear() { conditions_.clear(); }

  QString GetSourceExpression() const;
  QString GetResultExpression() const;

  // The condition tests joined: simple ones first, then the others, each in
  // list order; the first as "(%s)", each further one by `further` ("
  // and(%s)" or "and(%s)"). A condition with an empty test is refused: the
  // text is empty and `refused` (when given) gets its index, else -1.
  QString JoinedExpression(const QString& further, int* refused = nullptr) const;

  void LoadFromStream(TSearchStream& stream, bo::ObjectSystem& system);
  void SaveToStream(TSearchStream& stream) const;

  int Reserved = 0;
  int ResultKind = -1;
  int SearchedKind = -1;
  bo::BusinessObject* Context = nullptr;
  int DocumentClass = -1;
  bool RestrictArea = false;

 private:
  std::vector<std::unique_ptr<TSearchCondition>> conditions_;
};

// Runs a search over the catalogue of `system`. Where the source is whole
// extents and the navigation keeps the candidates, each condition goes to
// the database whole, as one select per class (SearchSql.h; inherited
// property values included); a condition without an SQL form is tested in
// memory on the rows the database narrowed. Any other search evaluates the
// source (read from the database), the navigation on its result, and the
// tests on each object reached. On SQLite the reads share one transaction.
// Deleted objects are left out. SearchError when a condition is refused.
// Candidates are read, and tested in memory, in ranges of 250; `progress`,
// when given, is told after each range the candidates done and their
// number so far (it grows as each further class is read) and answers false
// to stop: the search then ends with what it found in the ranges done.
using SearchProgress = std::function<bool(qsizetype done, qsizetype total)>;
std::vector<bo::BusinessObject*> RunSearch(bo::ObjectSystem& system, const TSearchConditionList& search,
                                           const SearchProgress& progress = {});
// The objects of `candidates` for which `tests` (an OCL Boolean on each;
// empty: all pass) gives true, tested in ranges of 250 with the progress
// told after each; a stop keeps what the ranges done found.
std::vector<bo::BusinessObject*> TestInRanges(bo::ObjectSystem& system,
                                              const std::vector<bo::BusinessObject*>& candidates,
                                              const QString& tests, const SearchProgress& progress = {});

class SearchError : public veltrano::Error {
 public:
  using veltrano::Error::Error;
};

}  // namespace catalogue

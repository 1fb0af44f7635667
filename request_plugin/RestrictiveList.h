#pragma once
// The "RestrictiveList" service: the request's attributes, the text
// conditions turned into OCL queries, the size conditions tested on
// instances, and the evaluation of the queries into the found lists.
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/base/Error.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/pellund/PellundC.h"
#include "request_plugin/MClasses.h"

namespace brellin {

// The text of an error code, with %s replaced by the offending text.
QString RestrictiveListMessage(int code, const QString& attribute);

// A bad request (codes 1 to 4) or another failure of the service (-1).
class ExceptionRL : public veltrano::Error {
 public:
  ExceptionRL(int code, const QString& attribute)
      : veltrano::Error(RestrictiveListMessage(code, attribute)), Code(code), Attribute(attribute) {}
  int Code;
  QString Attribute;
};

// The bits of "Options".
enum RestrictiveListOptions : int {
  roGroups = 1,
  roMaterials = 2,
  roSortaments = 4,
  roInstances = 8,
  roDropEmptyMaterials = 16,
  roDropEmptySortaments = 32,
  roStrictSizes = 64,
  roSizeValues = 128,
  roAll = 255,
};

// The filter paths of each class, lower case.
const QStringList& GroupPaths();
const QStringList& MaterialPaths();
const QStringList& SortamentPaths();

// A size value as the conditions read it, in the basic unit.
struct TSizeValue {
  int FormatType = 1;  // 1 a single value, else a range or a tolerance
  double Origin = 0, Min = 0, Max = 0;
  static TSizeValue Of(TPropValueNumeric* value);
};

// One "FilterSize" entry: size code (lower case), operator 0..5, number.
struct TCondition {
  QString Attribute;
  int Operator = 0;
  double Value = 0;
  bool Matches(const TSizeValue& value, bool strict) const;
};

// The conditions of one code within one "FilterSize": alternatives.
struct TConditionListOR {
  std::vector<TCondition> Conditions;
  bool AnyMatches(const TSizeValue& value, bool strict) const;
};

// The groups of one code, by the decimal text of the group index: all must hold.
struct TConditionListAND {
  QMap<QString, TConditionListOR> Groups;
  TConditionListOR& GroupList(int index);
  bool AllMatch(const TSizeValue& value, bool strict) const;
};

// Every size condition of a request, by code without regard to case.
class TConditionBlock {
 public:
  explicit TConditionBlock(bool strict = false) : strict_(strict) {}
  TConditionListAND& AttributeList(const QString& code);
  TConditionListOR& GroupOf(const QString& code, int index);
  bool HasAttribute(const QString& code) const;
  bool Matches(const QString& code, const TSizeValue& value) const;
  bool IsEmpty() const { return codes_.isEmpty(); }
  bool Strict() const { return strict_; }

 private:
  QMap<QString, TConditionListAND> codes_;
  bool strict_;
};

// A Filter entry's name read: kind -1..3 and the path, lower case.
struct TFilterEntry {
  int Kind = 0;
  QString Path;
};

// The state of one request. The found lists hold each object once, in the
// order of the queries' first part.
class TRestrictiveList {
 public:
  explicit TRestrictiveList(bo::PersistenceMapper& mapper) : mapper_(mapper) {}

  // Steps 1 to 14; never throws: failures end as the response's error.
  void Answer(PellundRequest* request, PellundResponse* response);

  // Parsing; each throws ExceptionRL.
  void ReadSizeFilters();
  static TCondition ParseSizeCondition(const QString& name, const QString& value);
  static TFilterEntry ParseFilterEntry(const QString& className, const QString& entryName);
  QString BuildFilterCondition(const QString& className, PellundAttribute* filter, int filterNo);

  bool MatchesSizeFilters(TSortamentEx* instance) const;

  // The result tree (step 12). Each writer counts what it adds in
  // ResultCount and the instance counters.
  void WriteMaterialGroupTree(PellundObjects* collection, TMaterialGroup* parent);
  void FinishGroupTree(PellundObjects* top);
  static int SetCanDeleteCounts(PellundObject* group);
  void PruneEmptyGroups(PellundObjects* collection);
  void WriteFlatResult(PellundObjects* top);
  // False when bit 16 drops the material: the caller deletes the result
  // at `index`.
  bool WriteMaterialEntry(TMaterial* material, PellundObjects* collection, int* index = nullptr);
  // A failure inside the sortament takes back what it wrote and counted.
  void WriteSortamentEntry(TSortament* sortament, TMaterial* material, PellundObjects* collection);
  void WriteSortamentExEntry(TSortamentEx* instance, PellundObjects* collection);
  // Writes the request's tree into the response (step 12).
  void WriteResult(PellundResponse* response);

  // Reads the request's attributes and builds the queries (steps 2, 4 to 7).
  void ReadRequest(PellundRequest* request);

  int Options = roAll;
  bool GroupByTypoSize = false;
  QString GroupBySizeCode;
  TConditionBlock Block;
  QString G, M, S, T, X;
  bo::ocl::Variables Variables;
  std::vector<TMaterial*> Materials;
  std::vector<TMaterialGroup*> Groups;
  std::vector<TSortament*> Sortaments;
  int ResultCount = 0;
  int InstancesUnderSortament = 0;
  int InstancesUnderMaterial = 0;
  // Queries the database answered, of those evaluated.
  int InDatabase = 0, Evaluated = 0;
  // Sortaments whose writing failed and was taken back.
  int FailedSortaments = 0;
  // The instance fetches of the sortament results: how many, the read
  // statements they ran, the most one of them ran; and the time spent
  // writing the tree.
  int InstanceFetches = 0, InstanceStatements = 0, MostStatementsInAFetch = 0;
  qint64 WritingNs = 0;

 private:
  struct Query {
    QString text;
    QStringList parts;  // each `->select` of it; the result is their intersection
  };
  Query buildQuery(const QString& className, const QString& pattern, const QString& fallback);
  std::vector<bo::BusinessObject*> evaluate(const QString& text);
  std::vector<bo::BusinessObject*> evaluateAll(const QStringList& parts);
  void evaluateLists();
  void writeSortament(TSortament* sortament, TMaterial* material, PellundObjects* collection);
  std::vector<TSortamentEx*> fetchInstances(TSortamentMaterial* link);
  void writeInstances(const std::vector<TSortamentEx*>& instances, PellundObject* sortamentResult);

  bo::PersistenceMapper& mapper_;
  PellundRequest* request_ = nullptr;
  QStringList xParts_, tParts_;
};

// The service on the catalogue the mapper reads.
void AnswerRestrictiveList(PellundRequest* request, PellundResponse* response, bo::PersistenceMapper& mapper);
// Ends the response as failed: no result objects, "Count" "0", the error.
void FailRestrictiveList(PellundResponse* response, int code, const QString& text);

}  // namespace brellin

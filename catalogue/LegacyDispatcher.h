#pragma once
// The dispatcher of the outside legacy classification library. No such
// library is ever loaded here, so it answers "not loaded, nothing allowed,
// every value accepted"; the external-classification classes are read and
// written through their catalogue tables like all others. Also: the
// prototype counters of classification nodes and the external-key routines.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TClassification;
class TClassificationLeaf;
class TPropHavingObject;

namespace catalogue {

struct Session;

struct TFilterEntry {
  QString Name;  // at most 20 characters
  bool On = false;
};

// The registry of libraries: one record per library name.
class TLibraryInfo {
 public:
  struct Record {
    int Flags = 0;
    std::vector<TFilterEntry> Filters;
  };
  // Capability bits of the flag word.
  enum : int {
    CreateNode = 1 << 0,
    CreateLeaf = 1 << 1,
    UpdateNode = 1 << 2,
    UpdateLeaf = 1 << 3,
    DeleteNode = 1 << 5,
    DeleteLeaf = 1 << 6,
  };

  QString CurrentLibrary;
  // 0 when there is no current library.
  int GetFlags() const;
  // Null when there is no current library.
  const std::vector<TFilterEntry>* GetFilters() const;
  Record& Add(const QString& library);
  void Clear();
  QStringList Names() const;

 private:
  std::map<QString, Record> records_;
};

class TMaterialsLegacyDataDispatcher {
 public:
  // Becomes the dispatcher the look-ups of external keys ask.
  TMaterialsLegacyDataDispatcher();
  ~TMaterialsLegacyDataDispatcher();
  TMaterialsLegacyDataDispatcher(const TMaterialsLegacyDataDispatcher&) = delete;
  TMaterialsLegacyDataDispatcher& operator=(const TMaterialsLegacyDataDispatcher&) = delete;

  TLibraryInfo LibraryInfo;
  // The key of the current library, written into RootKey of its elements.
  QString CurrentRootKey;
  // The classification the library's tree shows; read again, node by node,
  // when its filters change.
  TClassification* CurrentClassification = nullptr;

  bool IsLoaded() const { return false; }
  bool CanCreateNode() const { return has(TLibraryInfo::CreateNode); }
  bool CanCreateLeaf() const { return has(TLibraryInfo::CreateLeaf); }
  bool CanUpdateNode() const { return has(TLibraryInfo::UpdateNode); }
  bool CanUpdateLeaf() const { return has(TLibraryInfo::UpdateLeaf); }
  bool CanDeleteNode() const { return has(TLibraryInfo::DeleteNode); }
  bool CanDeleteLeaf() const { return has(TLibraryInfo::DeleteLeaf); }
  // Without a library no value is refused; the error text stays as it was.
  bool CheckValue(const QString& className, const QString& value, QString& errorText,
                  const QString& propertyKey) const;
  bool CanAddObject(const QString& className, const QString& parentKey) const;
  // Passes a command to the library; nothing without one.
  void ExecuteCommand(const QString& command, const QString& text, int number);

 private:
  bool has(int bit) const { return (LibraryInfo.GetFlags() & bit) != 0; }
};

// The dispatcher of the open catalogue, or none.
TMaterialsLegacyDataDispatcher* CurrentLegacyDispatcher();

// "EK_" followed by the key: the identifier of a classification element.
QString MakeExtKeyID(const QString& externalKey);

// The object's leaf in the current library's classification; none while no
// library is loaded, which is always here.
TClassificationLeaf* FindCurrentClassificationLeaf(TPropHavingObject* object);

// Loads the classification and every node below it; calls `progress` (when
// given) with the host, 1 and the running count of nodes, from 1.
using TLoadProgress = std::function<void(void* host, int stage, int count)>;
void LoadClassificationTree(TClassification* classification, const TLoadProgress& progress, void* host);

// The classification nodes the session's catalogue holds (all read in); 0
// while it is closed.
int CountClassificationNodes(const Session& session);

// Counters of the leaves below each classification node that have or lack
// a prototype (the catalogue object they stand for).
class TPrototypeCounter {
 public:
  static void AddLeaf(TClassificationLeaf* leaf);
  static void SetPrototype(TClassificationLeaf* leaf, TPropHavingObject* object);
  static void RemoveLeaf(TClassificationLeaf* leaf);
};

}  // namespace catalogue

#pragma once
// The settings store: an XML file read and written like a registry, keys
// addressed by backslash paths ("\startup\self"), typed values under them.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <pugixml.hpp>

#include "core/BOStrUtils.h"

namespace core {

// A save that failed (read-only file, missing folder, full disk).
class ESettingsSaveError : public veltrano::Error {
 public:
  using veltrano::Error::Error;
};

// Marks a file as a settings file of this suite.
inline constexpr char ConfigMarker[] = "{CC329F9D-3FA1-4DF2-B270-65F76544F495}";

// The segments of a key path: "\a\b" gives "", "a", "b"; a final backslash
// adds no segment.
void SplitKeyPath(const QString& path, QStringList& parts);

class TBORegistry {
 public:
  TBORegistry();
  ~TBORegistry();
  TBORegistry(const TBORegistry&) = delete;
  TBORegistry& operator=(const TBORegistry&) = delete;

  // Loads the file of that name in the settings folder.
  void OpenFile(const QString& fileName);
  // Loads the file; a missing, damaged or foreign file is replaced by an
  // empty settings file (a damaged one is kept aside first) and a warning is
  // queued as a deferred message.
  void LoadFromFile(const QString& path);
  // Writes the document atomically (empty path: FileName). Throws
  // ESettingsSaveError naming the file and the cause.
  void SaveToFile(const QString& path = {});

  bool FindKey(const QString& path);
  // Makes the key current, creating what is missing of it.
  bool CreateKey(const QString& path);
  bool OpenKey(const QString& path, bool mayCreate);
  bool DeleteKey(const QString& path);
  // Opens the child key of exactly that name under the current key, the name
  // taken whole: use it for names typed by users, which may hold "\\".
  bool OpenSubKey(const QString& name, bool mayCreate);
  // Names of the child keys of the current key, in document order.
  QStringList GetKeyNames() const;
  // Names of the values of the current key, in document order.
  QStringList GetValueNames() const;

  bool ValueExists(const QString& name);
  void SetValueType(const QString& type);
  // Finds the value; when missing and mayCreate, appends it (answer false);
  // when missing otherwise, throws EBOConvertError "Unknown ValueName".
  bool GetValueNode(const QString& name, bool mayCreate);

  void WriteBool(const QString& name, bool value);
  void WriteInteger(const QString& name, int value);
  void WriteString(const QString& name, const QString& value);
  // A missing value with mayCreate is written with the default first.
  bool ReadBool(const QString& name, bool mayCreate, bool defaultValue);
  int ReadInteger(const QString& name, bool mayCreate, int defaultValue);
  QString ReadString(const QString& name, bool mayCreate, const QString& defaultValue);

  pugi::xml_document& Document() { return *doc_; }
  const QString& FileName() const { return fileName_; }
  pugi::xml_node CurrentKey() const { return currentKey_; }
  pugi::xml_node FoundKey() const { return foundKey_; }
  pugi::xml_node CurrentValue() const { return currentValue_; }
  const QStringList& KeyParts() const { return keyParts_; }
  bool FromRoot() const { return fromRoot_; }

 private:
  void loadEmpty();
  pugi::xml_node startNode() const;
  template <class T, class Read, class Write>
  T readValue(const QString& name, bool mayCreate, const T& def, Read read, Write write);

  std::unique_ptr<pugi::xml_document> doc_;
  QString fileName_;
  pugi::xml_node currentKey_;
  pugi::xml_node foundKey_;
  pugi::xml_node currentValue_;
  QStringList keyParts_;
  bool fromRoot_ = false;
};

// A guarded read: opens the key (creating it) and runs the reads, which read
// without creation; the first missing or unreadable value ends them and the
// values not reached keep their defaults. Answers whether every read ran.
bool ReadGuarded(TBORegistry& registry, const QString& keyPath,
                 const std::function<void(TBORegistry&)>& reads);

// The process-wide store over "config.xml", loaded on first use.
TBORegistry& GetConfigRegistry();
// Saves and frees the process-wide store. The message of a failed save, for
// the caller to show, else empty (also when there is no store).
QString FreeConfigRegistry();

}  // namespace core

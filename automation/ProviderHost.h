#pragma once
// What the automation provider needs of the program that serves it. The
// program fills one host and passes it to InstallProvider.
#include <QString>

namespace bo {
class BusinessObject;
class ObjectSystem;
class PersistenceMapper;
}  // namespace bo

namespace automation {

class ProviderHost {
 public:
  virtual ~ProviderHost() = default;

  // Started with any command-line parameter.
  virtual bool AutomationMode() const = 0;
  // In automation mode, at each new provider: open the catalogue unless it
  // is open, and create the secondary windows unless they exist.
  virtual void OpenForAutomation() = 0;
  // The catalogue's object system and its mapper; null while closed.
  virtual bo::ObjectSystem* ObjectSystem() const = 0;
  virtual bo::PersistenceMapper* Mapper() const = 0;
  virtual bool DatabaseOpen() const = 0;
  // Whether the process's unit presentation holds a units server object
  // (made here when missing).
  virtual bool UnitsServerPresent() = 0;

  // The main window's external selection: leaves the chosen reference in
  // SelectionResult(). Until the main window has its selection loop, it
  // empties the result at once.
  virtual void SelectExternal(bool select, int clientWindow, const QString& reference);

  // Look-ups of the catalogue services. The defaults read the object
  // system through its metadata.
  // The object of that class with that ObjectID ("EK_" + key: an
  // external-classification object by its key), or null.
  virtual bo::BusinessObject* FindObjectByID(const QString& className, const QString& objectId);
  // Reads an object reference "<tree>^<ancestors>^<Class>:<ObjectID>": the
  // tree number (-1 when the text is no reference) and the last object.
  virtual int ReadReference(const QString& text, bo::BusinessObject** object);
  // The reference text of an object.
  virtual QString GetObjectReference(bo::BusinessObject* object);
};

// The host of this process, set by InstallProvider; null before.
ProviderHost* Host();
void SetHost(ProviderHost* host);

// The reference chosen in the last external selection.
QString& SelectionResult();

// A member of an object as text; "" when the class has no such member or
// the value is null.
QString MemberText(bo::BusinessObject* object, const char* member);

}  // namespace automation

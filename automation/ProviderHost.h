#pragma once
// What the automation provider needs of the program that serves it. The
// program fills one host and passes it to automation::Install.
#include <QString>
#include <functional>

namespace bo {
class BusinessObject;
class ObjectSystem;
}  // namespace bo

namespace automation {

class ProviderHost {
 public:
  // A host that is the process's host leaves that place empty.
  virtual ~ProviderHost();

  // Started with any command-line parameter.
  virtual bool AutomationMode() const = 0;
  // In automation mode, at each new provider: open the catalogue unless it
  // is open, and create the secondary windows unless they exist.
  virtual void OpenForAutomation() = 0;
  // The catalogue's object system; null while closed.
  virtual bo::ObjectSystem* ObjectSystem() const = 0;
  virtual bool DatabaseOpen() const = 0;
  // Whether the process's unit presentation holds a units server object
  // that is ready (the units requests answer error 11 otherwise); the
  // default asks the process-wide one, made here when missing.
  virtual bool UnitsServerReady();

  // The main window's external selection: the reference chosen in this
  // call, empty when none. Each call has its own result, so two clients
  // picking at once never read each other's choice. A pick ends as
  // cancelled once clientLeft() holds (the waiting client is gone).
  // Without a main window nothing is chosen.
  virtual QString SelectExternal(bool select, int clientWindow, const QString& reference,
                                 const std::function<bool()>& clientLeft);
};

// The host of this process, set by automation::Install; null before.
ProviderHost* Host();
void SetHost(ProviderHost* host);

// A member of an object as text; "" when the class has no such member or
// the value is null.
QString MemberText(bo::BusinessObject* object, const char* member);

}  // namespace automation

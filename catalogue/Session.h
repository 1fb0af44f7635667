#pragma once
// The catalogue a window works on: the object system, its mapper and the
// user the rights are checked for, with the window context (what the
// program's windows share beside the catalogue). The opener of a window
// hands it over (the data module gives the program's), so no window reads
// the catalogue or the shared state of the process; a window with an
// object at hand reaches the object's system through the object.
#include <QtContainerFwd>
namespace bo {
class BusinessObject;
class ObjectSystem;
class PersistenceMapper;
}  // namespace bo
namespace core {
class TBORegistry;
}
class TAdmUser;

namespace catalogue {

class TBOClipBoard;
class TClientPropValuePresentation;
class TMaterialsLegacyDataDispatcher;

// What the windows of one program share beside the catalogue. Each answer
// is looked up when asked: the settings store and the units client may be
// made anew while windows live (a test frees them between cases).
class WindowContext {
 public:
  WindowContext();
  virtual ~WindowContext() = default;
  WindowContext(const WindowContext&) = delete;
  WindowContext& operator=(const WindowContext&) = delete;
  // Never the same for two contexts of one run, also where a context is
  // made at the address of one that is gone.
  unsigned long long serial() const { return serial_; }
  // The object clipboard.
  virtual TBOClipBoard& clipBoard() const = 0;
  // The settings store over "config.xml".
  virtual core::TBORegistry& settings() const = 0;
  // The units client; null while none exists.
  virtual TClientPropValuePresentation* units() const = 0;
  // The classes an automation client lets the user pick; empty: any.
  virtual const QStringList& selectableClasses() const = 0;
  // The outside classification library's dispatcher; null while none.
  virtual TMaterialsLegacyDataDispatcher* legacyDispatcher() const = 0;

 private:
  unsigned long long serial_;
};

// The program's: the process's clipboard, settings store, units client,
// selectable classes and legacy dispatcher.
const WindowContext& ProgramContext();

struct Session {
  bo::ObjectSystem* system = nullptr;
  bo::PersistenceMapper* mapper = nullptr;
  TAdmUser* user = nullptr;
  // Never null; the program's unless the session's maker hands another.
  const WindowContext* context = &ProgramContext();
  // Closed: the catalogue could not be opened or is gone.
  bool isOpen() const { return system != nullptr; }
};

// The session an object lives in: its system and that system's mapper; the
// user stays unknown, an object does not know who looks at it. Closed for
// no object.
Session SessionOf(bo::BusinessObject* object);

}  // namespace catalogue

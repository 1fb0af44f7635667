#pragma once
// The catalogue a window works on: the object system, its mapper and the
// user the rights are checked for. The opener of a window hands it over
// (the data module gives the program's), so no window reads the catalogue
// of the process; a window with an object at hand reaches the object's
// system through the object.
namespace bo {
class BusinessObject;
class ObjectSystem;
class PersistenceMapper;
}  // namespace bo
class TAdmUser;

namespace catalogue {

struct Session {
  bo::ObjectSystem* system = nullptr;
  bo::PersistenceMapper* mapper = nullptr;
  TAdmUser* user = nullptr;
  // Closed: the catalogue could not be opened or is gone.
  bool isOpen() const { return system != nullptr; }
};

// The session an object lives in: its system and that system's mapper; the
// user stays unknown, an object does not know who looks at it. Closed for
// no object.
Session SessionOf(bo::BusinessObject* object);

}  // namespace catalogue

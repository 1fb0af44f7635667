#pragma once
// The object clipboard: catalogue objects the user copied inside the
// program (sortament instances, property values, property definitions),
// grouped by model class, and the routines that paste them elsewhere. It
// holds references only and has nothing to do with the system clipboard.
#include <QString>
#include <QStringList>
#include <vector>

namespace bo {
class BusinessObject;
class PersistenceMapper;
}  // namespace bo
namespace model {
struct ModelServices;
}
class TPropDef;
class TPropDefGroup;
class TPropHavingObject;
class TPropValue;
class TSortamentEx;
class TSortamentMaterial;
class TTypoSizeValue;

namespace catalogue {

class TBOClipBoard {
 public:
  // A change listener: called with the new number of objects.
  using Handler = void (*)(void* listener, int count);

  TBOClipBoard() = default;
  ~TBOClipBoard() { Clear(false); }
  TBOClipBoard(const TBOClipBoard&) = delete;
  TBOClipBoard& operator=(const TBOClipBoard&) = delete;

  int Count() const { return int(all_.size()); }
  // Class names are compared without regard to case.
  int CountOf(const QString& className) const;
  void Add(bo::BusinessObject* object);
  void Remove(bo::BusinessObject* object);
  std::vector<bo::BusinessObject*> GetObjects(const QString& className) const;
  int IndexOfClass(const QString& className) const;
  // The group names, upper case, sorted.
  QStringList ClassNames() const;
  void Clear(bool notify);

  // A listener is the pair of handler and listener object: the same pair
  // registers once; registering tells it the current count at once.
  void AddClient(Handler handler, void* listener);
  void RemoveClient(Handler handler, void* listener);
  // Member-function form: AddClient<&Window::clipBoardChanged>(this).
  template <auto Method, class T>
  void AddClient(T* listener) {
    AddClient(&thunk<Method, T>, listener);
  }
  template <auto Method, class T>
  void RemoveClient(T* listener) {
    RemoveClient(&thunk<Method, T>, listener);
  }

  // A catalogue object being deleted leaves the clipboard.
  void ObjectDeleted(bo::BusinessObject* object) { Remove(object); }

  // Sortament instances whose link belongs to the same sortament as `link`.
  int CountOfSameSortament(TSortamentMaterial* link) const;

 private:
  template <auto Method, class T>
  static void thunk(void* listener, int count) {
    (static_cast<T*>(listener)->*Method)(count);
  }
  struct Group {
    QString name;
    std::vector<bo::BusinessObject*> objects;
  };
  struct Client {
    Handler handler;
    void* listener;
  };
  void Notify();

  std::vector<Group> groups_;  // sorted by name
  std::vector<bo::BusinessObject*> all_;
  std::vector<Client> clients_;
};

// The process-wide clipboard.
TBOClipBoard& GetClipBoard();
// Takes deleted catalogue objects off the process-wide clipboard.
void InstallClipBoardServices(model::ModelServices& services);

// Pastes `source` as new instances of `link` for each typo-size value, in
// order; a value equal to the source's own place, and an instance whose
// hash another stored instance has, are not created. Answers the number
// created. Uniqueness is asked of `mapper` (none: the catalogue's).
int PasteSortamentEx(TSortamentEx* source, TSortamentMaterial* link,
                     const std::vector<TTypoSizeValue*>& values, bo::PersistenceMapper* mapper = nullptr);
// Pastes every value of the source's own property sets onto the target.
void CopyPropValues(TPropHavingObject* source, TPropHavingObject* target);
// A new definition in `group` like `source`, with enumeration items of its own.
TPropDef* PastePropDef(TPropDef* source, TPropDefGroup* group);

}  // namespace catalogue

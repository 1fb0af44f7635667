#pragma once
// Request handlers, one file per action family. Each family registers its
// action names in the action table.
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>
#include <optional>
#include <vector>

#include "catalogue/UndoManager.h"
#include "platform/com/ServerKit.h"

namespace bo {
class BusinessObject;
}
namespace pellund {
class IBOObjectCollection;
class IBORequest;
class IBOResponse;
}  // namespace pellund

namespace automation {
// Registers every handler family of the provider; once per process.
void RegisterHandlers();
}  // namespace automation

namespace automation::handlers {

// Service requests: "fileversion", "taskinfo", "aliasname", "clearmessages".
void RegisterServiceHandlers();
// "properties", "propertiesasxml", "setproperty".
void RegisterPropertyHandlers();
// "measuremententities", "measuremententity", "measurementunit",
// "measurementuserunits", "measurementunitselect".
void RegisterMeasurementHandlers();

// A version text and its parts split at the dots from the left; a part
// without a further dot stays empty and the rest is the build ("?" for none).
struct FileVersionParts {
  QString Version, Major, Minor, Release, Build;
};
FileVersionParts SplitFileVersion(const QString& text);

// Object lists: "avclasses", "classifier", "groupmembers", "sortaments",
// "substitutes".
void RegisterObjectHandlers();
// "objectdialog", "objectupdate", "objectdelete".
void RegisterEditingHandlers();
// "objectnew".
void RegisterObjectNewHandlers();
// "selected", "selectgroup", "selectproperty", "selectcontext".
void RegisterPickerHandlers();

// Opens the editor of the object's class in the mode (core::EditMode) over
// the client window; false for a class without an editor (classification
// objects). A sortament instance is edited with the editing mode on.
bool OpenEditor(bo::BusinessObject* object, int mode, quintptr client);
// The optional "Client" window: absent or empty gives 0; else an integer
// (error 4 and false otherwise).
bool ReadClientWindow(pellund::IBORequest& request, pellund::IBOResponse& response, quintptr& client);

// Windows a request opens while one lives end as cancelled, unasked and
// with nothing written, once the client that asked for them leaves the bus:
// nobody is left to close them, and while they stay every client's change
// is refused. A box one of them shows (a save's conflict) closes first with
// the answer that writes nothing ("no"); until the request ends no box is
// shown. Only this request's windows: another client's request served
// meanwhile (inside this one's window) keeps its own.
class EndWithClient {
 public:
  EndWithClient();
  ~EndWithClient();
  EndWithClient(const EndWithClient&) = delete;
  EndWithClient& operator=(const EndWithClient&) = delete;

 private:
  void check();
  QList<QObject*> ownDialogs() const;

  com::CallerWatch caller_;
  QList<QPointer<QObject>> before_;  // the dialogs open before the request's
  QTimer timer_;
  bool left_ = false;  // its client left: nobody is asked until it ends
  std::optional<catalogue::RollbackUnasked> unasked_;
};

// Switches the editing mode on for a scope and back to what it was.
class EditingModeOn {
 public:
  EditingModeOn();
  ~EditingModeOn();
  EditingModeOn(const EditingModeOn&) = delete;
  EditingModeOn& operator=(const EditingModeOn&) = delete;

 private:
  bool was_;
};

// GetObjects of the provider, for a class id of ClassIdTable: one result
// object per object of the class, in the order the object system gives.
void AnswerGetObjects(const QString& classId, int options, pellund::IBOResponse& response);

// Writes a catalogue object as a result object into the target: class id,
// ObjectID and display name, "Name" and "Description" of nameable objects,
// "Properties" (with bit 1 of the options its values, in basic units; only
// the definitions whose codes are listed when the list is not empty), the
// document, code, typo-size and designation, and its related objects.
void WriteObject(bo::BusinessObject* object, pellund::IBOObjectCollection& target, int options,
                 const QStringList& codes = {});
// The objects of a list in order, each as WriteObject writes it, with one
// writer for the whole list; a classification leaf stands for its bound
// object unless bit 8 of the options keeps it.
void WriteObjectList(const std::vector<bo::BusinessObject*>& objects, pellund::IBOObjectCollection& target,
                     int options);

}  // namespace automation::handlers

#pragma once
// The editor of a kind whose object links one standard document (a
// material's, a processing's): the row "Документ" with the document's name
// (always read-only), "Обзор" (the document picker's choice becomes the
// document at once), "Откр&ыть" (the document in its editor, read-only) and
// "У&брать". A kind names the class the picker lists and reads and writes
// its own link.
#include <QString>
#include <QtGlobal>

#include "editors/base/EditorLogic.h"

class TGOST;

namespace editors {

class StandardEditorLogic : public EditorLogic {
 public:
  // `pickerClass`: what the document picker lists ("GOST_MAT").
  StandardEditorLogic(int mode, TNameAbleObject* object, QString pickerClass);

  // The name the row shows.
  QString standardName() const;
  bool browseEnabled() const { return editsEnabled(); }
  bool openEnabled() const { return linkedStandard() != nullptr; }
  bool removeEnabled() const { return subObjectActionsEnabled() && linkedStandard() != nullptr; }
  // "Обзор".
  void browse();
  // "Откр&ыть".
  void openStandard(quintptr client = 0);
  // "У&брать".
  void removeStandard();

 protected:
  // The document linked now (null: none, or no object).
  virtual TGOST* linkedStandard() const = 0;
  // Links the document (null: none); one of another kind is left alone.
  virtual void linkStandard(TGOST* document) = 0;
  // linkStandard through the kind's setter.
  template <class Document, class Object>
  static void linkThrough(Object* object, void (Object::*set)(Document*), TGOST* document) {
    if (!document)
      (object->*set)(nullptr);
    else if (auto* ofKind = dynamic_cast<Document*>(document))
      (object->*set)(ofKind);
  }

 private:
  QString pickerClass_;
};

}  // namespace editors

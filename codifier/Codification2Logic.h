#pragma once
// The rules of the code classifier "Классификатор материалов по коду": the
// group tree by code or by name, the coded objects of a group, the path
// line, and what "Выбрать", "Показать объект в справочнике" and
// "Подробнее..." do. No widgets.
#include <QString>
#include <vector>

#include "catalogue/Session.h"

namespace bo {
class BusinessObject;
}
class TCodificationGroup;
class TNameAbleObject;

namespace codifier {

class Codification2Logic {
 public:
  // `selectionWaiting`: an automation client waits for a selection.
  Codification2Logic(const catalogue::Session& session, bool selectionWaiting);

  void SetSortByCode(bool byCode) { byCode_ = byCode; }
  bool SortByCode() const { return byCode_; }
  // The visible root groups and a group's members, in the sort order.
  std::vector<TCodificationGroup*> Roots() const;
  std::vector<TCodificationGroup*> Children(TCodificationGroup* group) const;
  QString NodeText(TCodificationGroup* group) const;  // "code - name" or "name - code"

  void SetGroup(TCodificationGroup* group);
  TCodificationGroup* Group() const { return group_; }
  // The group's visible objects by name; their "Объект" and "Код" texts.
  const std::vector<TNameAbleObject*>& Objects() const { return objects_; }
  static QString ObjectText(TNameAbleObject* object);
  static QString CodeText(TNameAbleObject* object);
  void SetObject(TNameAbleObject* object) { object_ = object; }
  TNameAbleObject* Object() const { return object_; }

  // The group's name after its parents', then the object, joined by "\".
  QString Path() const;

  bool SelectVisible() const { return waiting_; }
  // With an object of a class the waiting client accepts.
  bool SelectEnabled() const;
  bool ShowObjectEnabled() const { return object_ != nullptr; }
  bool InformEnabled() const { return object_ != nullptr; }

  // "Выбрать": the object's reference text for the waiting selection;
  // empty when there is nothing to hand over.
  QString Select();
  // Whether an automation client's pick waits in the catalogue window, and
  // the reference handed to it once this window has closed: whether it
  // was taken.
  static bool SelectionWaiting();
  static bool HandOver(const QString& reference);
  // "Показать объект в справочнике": whether the main window found it.
  bool ShowObject() const;
  // "Подробнее...": the information window of the object.
  void Inform() const;

 private:
  catalogue::Session session_;
  bool waiting_;
  bool byCode_ = true;
  TCodificationGroup* group_ = nullptr;
  TNameAbleObject* object_ = nullptr;
  std::vector<TNameAbleObject*> objects_;
};

}  // namespace codifier

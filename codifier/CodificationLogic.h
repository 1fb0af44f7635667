#pragma once
// The rules of the codifier "Кодификатор": the group tree by code or name,
// the shown template and whether it suits the coded object, the composed
// code with "?" for what is not chosen, the assignment of the code, the
// unlinking of an object, cut and paste of groups, the group's template,
// and the windows its actions open. No widgets; it opens no transaction:
// its changes belong to the caller's level, and without one (the catalogue
// window's "Кодификатор...") they are saved when it closes.
#include <QString>
#include <functional>
#include <vector>

#include "catalogue/Session.h"

namespace bo {
class BusinessObject;
}
class TCodificationGroup;
class TCodificationTemplate;
class TCodificationTemplateItem;
class TNameAbleObject;

namespace codifier {

namespace rs {
inline constexpr char NoTemplate[] = "Шаблон не назначен !";
inline constexpr char TemplateNotForMaterials[] =
    "Данный шаблон не предназначен для кодификации материалов !";
inline constexpr char CodeTaken[] = "Такой код уже назначен !";
inline constexpr char UnlinkQuestion[] = "Удалить связь объекта \"%1\" с кодификатором ?";
inline constexpr char GroupCodesUnique[] = "Ошибка !\nКоды групп одного уровня должны быть уникальны !";
}  // namespace rs

// The visible root groups and a group's members, by code or by name, and
// a node's text: "code - name" or "name - code".
std::vector<TCodificationGroup*> CodificationRoots(const catalogue::Session& session, bool byCode);
std::vector<TCodificationGroup*> CodificationMembers(TCodificationGroup* group, bool byCode);
QString CodificationNodeText(TCodificationGroup* group, bool byCode);

// The enabled and visible states of the codifier's actions.
struct CodifierCommands {
  bool informObj = false;  // "Подробнее о кодифицированном объекте...", also its visibility
  bool disconnect = false;
  bool update = false;  // "Изменить группу...", "Удалить группу", "Вырезать", "Назначение шаблона..."
  bool informGroupVisible = false;
  bool unselectTemplate = false;
  bool paste = false;
  bool notes = false;  // "Показать заметки", "Показать таблицу кодификации..."
  bool tableNotesVisible = false;  // "Тема кодификации - атрибуты", "Таблица кодификации"
  bool next = false;
  bool prev = false;
  bool applyVisible = false;
  bool applyEnabled = false;
};

// The four notes of the current item.
enum class CodifierNotes { Topic, Table, TemplateItem, Template };

// The holder of a code named in the refusal: its display name, and when
// that reads as the coded object's, its kind, groups and identifier.
QString HolderText(bo::BusinessObject* holder, TNameAbleObject* coded);

class CodificationLogic {
 public:
  // `object`: the material or sortament instance to code, or none.
  CodificationLogic(const catalogue::Session& session, bo::BusinessObject* object);

  bo::BusinessObject* Object() const { return object_; }
  bool HasObject() const { return object_ != nullptr; }
  QString InitialCode() const { return initialCode_; }
  // The group the window opens on: the object's first group, else the
  // group its stored code begins with; none without either. Clears the cut
  // group.
  TCodificationGroup* Open();
  // Closing: saves the changes no caller's level holds; a failed save is
  // raised and leaves them pending for the catalogue's next save.
  void Close();
  // Whether the object belongs to a group ("Показать кодифицированные объекты").
  bool ObjectIsGrouped() const;

  void SetSortByCode(bool byCode) { byCode_ = byCode; }
  bool SortByCode() const { return byCode_; }
  std::vector<TCodificationGroup*> Roots() const { return CodificationRoots(session_, byCode_); }
  std::vector<TCodificationGroup*> Children(TCodificationGroup* group) const {
    return CodificationMembers(group, byCode_);
  }
  QString NodeText(TCodificationGroup* group) const { return CodificationNodeText(group, byCode_); }

  // The tree's current group; answers whether the shown template changed.
  bool SetGroup(TCodificationGroup* group);
  TCodificationGroup* Group() const { return group_; }
  TCodificationTemplate* Template() const { return template_; }
  // The shown template's items by num.
  std::vector<TCodificationTemplateItem*> Items() const;
  static bool TemplateSuitsObject(TCodificationTemplate* tmpl, bo::BusinessObject* object);
  bool Suits() const { return template_ && TemplateSuitsObject(template_, object_); }
  // Whether the item needs a code form: an object is coded with a suited
  // template; a typo-size item takes the typo-size form.
  bool NeedsCodeForms() const { return object_ && Suits(); }
  static bool IsTypoSizeItem(TCodificationTemplateItem* item);
  // The text of the dock panel where no code form covers it.
  QString DockText() const;
  // The group's visible objects by name.
  std::vector<TNameAbleObject*> GroupObjects() const;

  void SetItem(TCodificationTemplateItem* item) { item_ = item; }
  TCodificationTemplateItem* Item() const { return item_; }
  void SetCurrentObject(TNameAbleObject* object) { current_ = object; }
  TNameAbleObject* CurrentObject() const { return current_; }
  // The neighbour items of the current one (none at either end).
  TCodificationTemplateItem* PreviousItem() const;
  TCodificationTemplateItem* NextItem() const;

  // The length a missing code of the item takes; by default its table's
  // code size, or the instance's typo-size code size.
  std::function<int(TCodificationTemplateItem*)> codeLength;
  // The group's full code and every item's chosen code, "?" for each
  // character of one not chosen.
  QString ComposeCurrentCode();
  bool AllChosen() const { return allChosen_; }
  // An item drawn in red: an object is coded and the item has no code.
  bool ItemMissing(TCodificationTemplateItem* item) const;
  CodifierCommands Commands() const;

  // "Назначить код": the code written and the object linked to the group
  // with the chosen codes; false (and a box) when another object holds it.
  bool ApplyCode();
  // "Удалить связь с кодификатором" on the current object, after a question.
  bool Disconnect();
  void Cut() { cut_ = group_; }
  TCodificationGroup* CutGroup() const { return cut_; }
  // "Вставить": the cut group goes under the current group, unless a group
  // there holds its code.
  bool Paste();

  // The group editor's modes; the group editor returns the group or none.
  TCodificationGroup* NewGroup();
  TCodificationGroup* UpdateGroup();
  void InformGroup();
  void DeleteGroup();
  void SelectTemplate();
  void UnselectTemplate();
  void ShowNotes(CodifierNotes which);
  // "Показать таблицу кодификации...".
  void ShowAll();
  // "Настройка кодификатора...": whether the set-up changed lists.
  bool Setup();

 private:
  int lengthOf(TCodificationTemplateItem* item) const;

  catalogue::Session session_;
  bo::BusinessObject* object_;
  QString initialCode_;
  bool byCode_ = true;
  TCodificationGroup* group_ = nullptr;
  TCodificationTemplate* template_ = nullptr;
  TCodificationTemplateItem* item_ = nullptr;
  TNameAbleObject* current_ = nullptr;
  TCodificationGroup* cut_ = nullptr;
  bool allChosen_ = false;
};

}  // namespace codifier

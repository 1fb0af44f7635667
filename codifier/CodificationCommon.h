#pragma once
// The codifier's shared routines: topic captions, full codes, the hidden
// group and hidden attribute values, look-ups of groups and table codes,
// the check of group code lengths, the chosen code of a template item, the
// node images of the codifier's trees and the code size text of a template
// item. No widgets.
#include <QString>
#include <functional>

namespace bo {
class BusinessObject;
class ObjectSystem;
}  // namespace bo
class TCodificationAbsCode;
class TCodificationAttribute;
class TCodificationAttributeItem;
class TCodificationCode;
class TCodificationGroup;
class TCodificationTable;
class TCodificationTemplateItem;
class TNameAbleObject;

namespace codifier {

// Runs `open`, which opens a window another library may not provide: its
// absence is told to the user, not raised.
void OpenWindow(const std::function<void()>& open);

namespace rs {
inline constexpr char GroupCodeLengths[] =
    "Внимание !\nКоды групп одного уровня должны иметь одинаковую размерность !";
}

// The caption of an action (0..5) for a topic (0 material, 1 profile,
// 2 typo-size); empty for a pair without one.
QString GetTopicText(int action, int topic);
// The object's full code: its first group's full code, then the codes of its
// template items in item order; empty without a group.
QString GetCodificationCodeText(TNameAbleObject* object);
// The hidden group, made when there is none.
TCodificationGroup* GetHiddenCodificationGroup(bo::ObjectSystem& system);
// The attribute's hidden value (" PRIVATE", status 1), made when missing.
TCodificationAttributeItem* GetHiddenAttributeItem(TCodificationAttribute* attribute);

// The object's code in the item's table for that attribute value, or none.
TCodificationCode* FindObjectTableCode(TCodificationTemplateItem* item, bo::BusinessObject* object,
                                       TCodificationAttributeItem* value);

// The object's code in the table for that value: the object put into the
// table and the code made (empty code) when missing.
TCodificationCode* MakeObjectTableCode(TCodificationTable* table, TNameAbleObject* object,
                                       TCodificationAttributeItem* value);

// A warning box when the groups of the group's level (the roots, hidden
// ones left out, for a group without parent) use codes of different lengths.
void CheckGroupCodeLengths(TCodificationGroup* group);
// The member of `parent` (none: a root group) with exactly that code.
TCodificationGroup* FindCodificationGroupByCode(bo::ObjectSystem& system, TCodificationGroup* parent,
                                                const QString& code);
// The deepest group whose full code begins `code`, found level by level from
// the visible root groups; `code` is left holding what follows the levels
// matched. The piece of a level that matched no group stays removed.
TCodificationGroup* FindCodificationGroupByCodePath(bo::ObjectSystem& system, QString& code);

// The code chosen for a template item in the open codifier, in memory only
// (the item's TagDerived changes with each choice), none when nothing is
// chosen or the code was deleted.
TCodificationAbsCode* ChosenCode(TCodificationTemplateItem* item);
void SetChosenCode(TCodificationTemplateItem* item, TCodificationAbsCode* code);

// The node image of an object in the codifier's trees (-1: none). Groups:
// 0 closed, 1 closed and selected, 2 open with members, 3 the same
// selected; materials 4, instances 6, shapes 8, tables 10, templates 12,
// attributes 14, template items 16, attribute values 18, plus 1 selected.
int NodeImageIndex(bo::BusinessObject* object, bool selected, bool expandedWithChildren);
inline constexpr int kNodeImageCount = 20;

// The "Разм." text of a template item: its table's code size, empty for the
// typo-size item; it changes with kCodeSizeSubscription.
QString CodeSizeText(TCodificationTemplateItem* item);
inline constexpr char16_t kCodeSizeSubscription[] = u"codificationTable.codeSize";

}  // namespace codifier

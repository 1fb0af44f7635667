#pragma once
// The entries of the codifier's windows, registered by codifier_windows; an
// entry it does not register yet (the codifier) tells the user that the window is not available. Header only:
// include without linking; see platform/ui/WindowOpener.h.
#include <QString>

#include "catalogue/Session.h"
#include "platform/ui/WindowOpener.h"

namespace bo {
class BusinessObject;
}
class TCodificationCode;
class TCodificationGroup;
class TCodificationTable;

namespace codifier {

// The codifier (null: without an object) and the code classifier, whose
// "Выбрать" hands its object to a waiting automation client's pick.
inline constexpr uikit::WindowEntry<void(bo::BusinessObject* object)> kShowCodifier{"ShowCodifier"};
inline constexpr uikit::WindowEntry<void()> kShowCodification2{"ShowCodification2"};

// The code table of `table` in select mode, restricted to `object`, with
// `code` preselected (`newCode`: just made, its in-place editor opens on
// it); answers the code current when it closed, none for none.
inline constexpr uikit::WindowEntry<TCodificationCode*(TCodificationTable* table, bo::BusinessObject* object,
                                                       TCodificationCode* code, bool newCode)>
    kShowTableCodes{"ShowTableCodes"};
// The typo-size codes window with the sortament and typo-size value
// preselected (none: nothing), the sortament choice locked when asked.
inline constexpr uikit::WindowEntry<void(const catalogue::Session& session, bo::BusinessObject* sortament,
                                         bo::BusinessObject* typoSizeValue, bool lockSortament)>
    kShowTypoSizeCodes{"ShowTypoSizeCodes"};

// The information window of a coded object; a material or shape outside
// the codifier in its editor in information mode.
inline constexpr uikit::WindowEntry<void(bo::BusinessObject* object)> kShowCodificationObjectInfo{
    "ShowCodificationObjectInfo"};
// "Выбор группы кодификации" with `group` preselected: the group chosen,
// none when closed without a choice.
inline constexpr uikit::WindowEntry<TCodificationGroup*(const catalogue::Session& session,
                                                        TCodificationGroup* group)>
    kSelectCodificationGroup{"SelectCodificationGroup"};

// The deletion confirmations: each shows what the deletion reaches and
// deletes the object on its second question, inside the caller's open
// transaction. The template and item entries answer whether it was deleted.
inline constexpr uikit::WindowEntry<void(bo::BusinessObject* group)> kDeleteCodificationGroup{
    "DeleteCodificationGroup"};
inline constexpr uikit::WindowEntry<bool(bo::BusinessObject* tmpl)> kDeleteCodificationTemplate{
    "DeleteCodificationTemplate"};
inline constexpr uikit::WindowEntry<bool(bo::BusinessObject* item)> kDeleteCodificationTemplateItem{
    "DeleteCodificationTemplateItem"};
inline constexpr uikit::WindowEntry<void(bo::BusinessObject* table)> kDeleteCodificationTable{
    "DeleteCodificationTable"};
inline constexpr uikit::WindowEntry<void(bo::BusinessObject* attribute)> kDeleteCodificationAttribute{
    "DeleteCodificationAttribute"};
inline constexpr uikit::WindowEntry<void(bo::BusinessObject* value)> kDeleteCodificationAttributeItem{
    "DeleteCodificationAttributeItem"};
inline constexpr uikit::WindowEntry<void(bo::BusinessObject* code)> kDeleteCodificationTSV{
    "DeleteCodificationTSV"};
inline constexpr uikit::WindowEntry<void(bo::BusinessObject* code)> kDeleteCodificationCode{
    "DeleteCodificationCode"};

}  // namespace codifier

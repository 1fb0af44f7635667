#pragma once
// The entries of the codifier's windows, registered by codifier_windows.
// Header only: include without linking; see platform/ui/WindowOpener.h.
#include <QString>

#include "catalogue/Session.h"
#include "platform/ui/WindowOpener.h"

namespace bo {
class BusinessObject;
}
class TCodificationAttribute;
class TCodificationCode;
class TCodificationGroup;
class TCodificationTable;
class TCodificationTemplate;
class TCodificationTemplateItem;

namespace codifier {

// The codifier (null: without an object) and the code classifier, whose
// "Выбрать" hands its object to a waiting automation client's pick.
inline constexpr uikit::WindowEntry<void(const catalogue::Session& session, bo::BusinessObject* object)>
    kShowCodifier{"ShowCodifier"};
inline constexpr uikit::WindowEntry<void(const catalogue::Session& session)> kShowCodification2{
    "ShowCodification2"};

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

// The group editor (mode 0 add, 1 change, 2 information) with its own
// transaction level: the group, none after a cancel in modes 0 and 1.
inline constexpr uikit::WindowEntry<TCodificationGroup*(
    const catalogue::Session& session, int mode, TCodificationGroup* group, TCodificationGroup* parent)>
    kEditCodificationGroup{"EditCodificationGroup"};
// The codifier's set-up in one transaction level: whether attribute values
// changed or a template or template item was deleted.
inline constexpr uikit::WindowEntry<bool(const catalogue::Session& session)> kShowCodifierSetup{
    "ShowCodifierSetup"};
// The template picker opened on `current`: the template chosen, none else.
inline constexpr uikit::WindowEntry<TCodificationTemplate*(const catalogue::Session& session,
                                                           TCodificationTemplate* current)>
    kSelectCodificationTemplate{"SelectCodificationTemplate"};

// The set-up's editors, inside its level (modes 0 add, 1 change, 2
// information): the table editor answers "O&K", the template editor the
// template (none after a cancel when adding), the item editor "O&K".
inline constexpr uikit::WindowEntry<void(const catalogue::Session& session, int mode,
                                         TCodificationAttribute* attribute)>
    kEditCodificationAttribute{"EditCodificationAttribute"};
inline constexpr uikit::WindowEntry<bool(const catalogue::Session& session, int mode,
                                         TCodificationTable* table)>
    kEditCodificationTable{"EditCodificationTable"};
inline constexpr uikit::WindowEntry<TCodificationTemplate*(const catalogue::Session& session, int mode,
                                                           TCodificationTemplate* tmpl)>
    kEditCodificationTemplate{"EditCodificationTemplate"};
inline constexpr uikit::WindowEntry<bool(TCodificationTemplateItem* item, bool readOnly, bool isNew)>
    kEditCodificationTemplateItem{"EditCodificationTemplateItem"};

// The information window of a coded object.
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

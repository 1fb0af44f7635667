// Linked into every program that links the codifier's windows: puts their
// entries (window_entries/CodifierEntries.h) into the window opener at
// program start.
#include "codifier_windows/Codification2Window.h"
#include "codifier_windows/CodificationDeleteDialog.h"
#include "codifier_windows/CodificationGroupDialog.h"
#include "codifier_windows/CodificationObjectAllWindow.h"
#include "codifier_windows/CodificationObjectInfoWindow.h"
#include "codifier_windows/CodificationSelectGroupWindow.h"
#include "codifier_windows/CodificationSetupEditors.h"
#include "codifier_windows/CodificationSetupWindow.h"
#include "codifier_windows/CodificationTSVallWindow.h"
#include "codifier_windows/CodificationWindow.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"

namespace {
using namespace codifier;
using K = CodificationDeleteKind;

// Makes one plain function per kind that takes just the object, so it can be handed to the opener
// like any other entry. deleteWithoutAnswer<K::Table>, for example, calls
// DeleteCodification(K::Table, object) and passes no result back to the caller.
template <K kind>
void deleteWithoutAnswer(bo::BusinessObject* object) {
  DeleteCodification(kind, object);
}

// The lambda is called on the spot, so the entries are set as a side effect of initialising this
// constant. Nothing reads the value; true only gives the constant something to hold. Since no
// other code can refer to it, a linker that takes just the needed members of a static library may
// drop this object file, and the entries with it.
const bool registered = [] {
  auto& opener = uikit::windowOpener();
  opener.set(kShowCodifier, ShowCodifier);
  opener.set(kEditCodificationGroup, EditCodificationGroup);
  opener.set(kShowCodifierSetup, ShowCodifierSetup);
  opener.set(kSelectCodificationTemplate, SelectCodificationTemplate);
  opener.set(kEditCodificationAttribute, EditCodificationAttribute);
  opener.set(kEditCodificationTable, EditCodificationTable);
  opener.set(kEditCodificationTemplate, EditCodificationTemplate);
  opener.set(kEditCodificationTemplateItem, EditCodificationTemplateItem);
  opener.set(kShowCodification2, ShowCodification2);
  opener.set(kShowTableCodes, ShowTableCodes);
  opener.set(kShowTypoSizeCodes, ShowTypoSizeCodes);
  opener.set(kShowCodificationObjectInfo, ShowCodificationObjectInfo);
  opener.set(kSelectCodificationGroup, SelectCodificationGroup);
  opener.set(kDeleteCodificationGroup, deleteWithoutAnswer<K::Group>);
  // Deleting a template or a template item hands the result of DeleteCodification back to whoever
  // opened the window, so these two entries need a returning lambda and cannot use
  // deleteWithoutAnswer.
  opener.set(kDeleteCodificationTemplate,
             [](bo::BusinessObject* o) { return DeleteCodification(K::Template, o); });
  opener.set(kDeleteCodificationTemplateItem,
             [](bo::BusinessObject* o) { return DeleteCodification(K::TemplateItem, o); });
  opener.set(kDeleteCodificationTable, deleteWithoutAnswer<K::Table>);
  opener.set(kDeleteCodificationAttribute, deleteWithoutAnswer<K::Attribute>);
  opener.set(kDeleteCodificationAttributeItem, deleteWithoutAnswer<K::AttributeItem>);
  opener.set(kDeleteCodificationTSV, deleteWithoutAnswer<K::TSV>);
  opener.set(kDeleteCodificationCode, deleteWithoutAnswer<K::Code>);
  return true;
}();

}  // namespace

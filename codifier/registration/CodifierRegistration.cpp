// Linked into every program that links the codifier's windows: puts their
// entries (window_entries/CodifierEntries.h) into the window opener at
// program start.
#include "codifier/Codification2Window.h"
#include "codifier/CodificationDeleteDialog.h"
#include "codifier/CodificationObjectAllWindow.h"
#include "codifier/CodificationObjectInfoWindow.h"
#include "codifier/CodificationSelectGroupWindow.h"
#include "codifier/CodificationTSVallWindow.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"

namespace {
using namespace codifier;
using K = CodificationDeleteKind;

// The kind is fixed at compile time, so each instantiation is a plain function of one object, and
// it returns nothing. The two lambdas below are used where the caller is to get
// DeleteCodification's result back.
template <K kind>
void deleteWithoutAnswer(bo::BusinessObject* object) {
  DeleteCodification(kind, object);
}

// The lambda runs as the initialiser of a namespace-scope constant, so the entries are set without
// a call from main. The order against initialisers in other source files is not defined, so none
// of those may count on an entry being there yet.
const bool registered = [] {
  auto& opener = uikit::windowOpener();
  opener.set(kShowCodification2, ShowCodification2);
  opener.set(kShowTableCodes, ShowTableCodes);
  opener.set(kShowTypoSizeCodes, ShowTypoSizeCodes);
  opener.set(kShowCodificationObjectInfo, ShowCodificationObjectInfo);
  opener.set(kSelectCodificationGroup, SelectCodificationGroup);
  opener.set(kDeleteCodificationGroup, deleteWithoutAnswer<K::Group>);
  // These two kinds return the result to whoever opens the entry; the wrapper above would drop it.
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

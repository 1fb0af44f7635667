/*
 * Decides what the objects panel lists, writes in its columns and offers for a row. The three OCL
 * texts are built once and returned by reference, for the panel to hand to its handles and model.
 * ObjectRowCommands tells which commands a row gets, and OpenObjectEditor then runs the editor for
 * the object's class. In the column texts and in the editor choice the first matching class wins,
 * so the order of the tests counts.
 */
#include "main_window/panels/ObjectsLogic.h"

#include "catalogue/UndoManager.h"
#include "core/Messages.h"
#include "main_window/panels/TreeSelection.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/Commands.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace mainwindow {

namespace {
// Subclasses match too, since IsOf accepts them; a null object matches nothing.
bool isAny(bo::BusinessObject* o, std::initializer_list<const char*> classes) {
  for (const char* c : classes)
    if (IsOf(o, QString::fromLatin1(c))) return true;
  return false;
}
}  // namespace

// oclIsTypeOf matches the named class alone and oclIsKindOf its subclasses too, so the exact tests
// stand first and the wider ones catch what is left. There are ten ifs and ten endifs; a new
// branch adds one of each. An object of no listed kind gets an empty caption.
const QString& KindCaptionExpression() {
  static const QString text = QStringLiteral(
      "if self.oclIsTypeOf(SortamentEx) then 'Код' else "
      "if self.oclIsTypeOf(Material) then 'Материал' else "
      "if self.oclIsTypeOf(Sortament) then 'Сортамент' else "
      "if self.oclIsTypeOf(Processing) then 'Обработка' else "
      "if self.oclIsTypeOf(Shape) then 'Форма' else "
      "if self.oclIsTypeOf(GOST_TU) then 'ТУ' else "
      "if self.oclIsTypeOf(TypoSizeValue) then 'Типоразмер' else "
      "if self.oclIsKindOf(AbsTreeNode) then 'Группа' else "
      "if self.oclIsKindOf(ClassificationNode) then 'Группа' else "
      "if self.oclIsKindOf(ClassificationLeaf) then 'Объект классификации' else '' "
      "endif endif endif endif endif endif endif endif endif endif");
  return text;
}

// Each branch casts with oclAsType before it names a member, because the listed objects are of
// different classes. A Sortament joins two names with a blank: name 'A' with a gost_Sort named 'B'
// shows as 'A B'. Nine ifs are closed by nine endifs, and an unlisted kind shows an empty value.
const QString& ObjectValueExpression() {
  static const QString text = QStringLiteral(
      "if self.oclIsTypeOf(SortamentEx) then self.oclAsType(SortamentEx).code.asString else "
      "if self.oclIsTypeOf(Material) then self.oclAsType(Material).nameAndDoc else "
      "if self.oclIsTypeOf(Sortament) then "
      "self.oclAsType(Sortament).name.concat(' ').concat(self.oclAsType(Sortament).gost_Sort.name) else "
      "if self.oclIsTypeOf(Processing) then self.oclAsType(Processing).name.asString else "
      "if self.oclIsTypeOf(Shape) then self.oclAsType(Shape).name.asString else "
      "if self.oclIsTypeOf(GOST_TU) then self.oclAsType(GOST_TU).name.asString else "
      "if self.oclIsTypeOf(TypoSizeValue) then self.oclAsType(TypoSizeValue).itemValue.asString else "
      "if self.oclIsKindOf(AbsTreeNode) then self.oclAsType(AbsTreeNode).name.asString else "
      "if self.oclIsKindOf(ClassificationLeaf) then self.oclAsType(ClassificationLeaf).designation.asString "
      "else '' endif endif endif endif endif endif endif endif endif");
  return text;
}

const QString& ObjectsListExpression() {
  // Evaluated with a subscription, so a change of the user's categories
  // lists again. Inside select the element is the implicit self.
  static const QString text = QStringLiteral(
      "bCR->select((not oclIsKindOf(CategoryObject)) or oclAsType(CategoryObject).visibleFlat)");
  return text;
}

// Change is offered only in an editable panel and only where viewing is. An AbsTreeNode that is
// none of the three group classes in the second list can therefore be viewed but not changed. A
// null object gets neither command.
ObjectCommands ObjectRowCommands(bo::BusinessObject* o, bool editable) {
  ObjectCommands c;
  c.view = isAny(o, {"SortamentEx", "Material", "Processing", "Shape", "Sortament", "GOST", "AbsTreeNode"});
  c.update = c.view && editable &&
             isAny(o, {"SortamentEx", "Material", "MaterialGroup", "Processing", "ProcessingGroup", "Shape",
                       "ShapeGroup", "Sortament", "GOST_Mat", "GOST_SORT", "Gost_Proc", "GOST_TU"});
  return c;
}

// The first cast that succeeds picks the editor, and true means it was called, not that anything
// was changed in it. A null object fails the casts and gives false.
bool OpenObjectEditor(bo::BusinessObject* o, int mode) {
  using namespace editors;
  auto& opener = uikit::windowOpener();
  const bool change = mode == core::EditChange;
  // These editors close the transaction opened for them; one that fails
  // before it does has its level rolled back here.
  catalogue::TransactionForWindow transaction(false);
  // Used by the material, processing, shape and document branches alone; the instance, sortament
  // and group editors are called without a level begun here. In information mode it does nothing.
  auto begin = [&] {
    if (change) catalogue::BeginTransaction();
  };
  // Opened from the catalogue window: no automation client to hand back to.
  const quintptr client = 0;
  // The catalogue window's commands keep still while the editor runs.
  uikit::SuspendCommandRefresh suspended;
  if (auto* instance = dynamic_cast<TSortamentEx*>(o)) {
    // This entry takes the object before the mode, unlike the ones below, so the arguments cannot
    // be copied from branch to branch.
    opener.call(kEditSortamentEx, instance, mode, client);
  } else if (auto* material = dynamic_cast<TMaterial*>(o)) {
    begin();
    opener.call(kEditMaterial, mode, material, client);
  } else if (auto* processing = dynamic_cast<TProcessing*>(o)) {
    begin();
    opener.call(kEditProcessing, mode, processing, client);
  } else if (auto* shape = dynamic_cast<TShape*>(o)) {
    begin();
    opener.call(kEditShape, mode, shape, client);
  } else if (auto* sortament = dynamic_cast<TSortament*>(o)) {
    opener.call(kEditSortament, mode, sortament, client);
  } else if (auto* document = dynamic_cast<TGOST*>(o)) {
    begin();
    opener.call(kEditDocument, mode, document, client);
  } else if (auto* group = dynamic_cast<TAbsTreeNode*>(o)) {
    opener.call(kEditGroup, mode, group, client);
  } else {
    // No branch has run, so no transaction was begun either.
    return false;
  }
  return true;
}

}  // namespace mainwindow

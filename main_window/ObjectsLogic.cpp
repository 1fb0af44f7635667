/*
 * Supplies the OCL texts that list and describe objects, and decides what can be done with a row's
 * object: which commands it gets and which editor opens it. Both decisions test the class by name
 * through IsOf, and the editors are reached by name through the window opener. The view list in
 * ObjectRowCommands and the branches of OpenObjectEditor name the same classes, so a class added
 * to one belongs in the other too.
 */
#include "main_window/ObjectsLogic.h"

#include "catalogue/UndoManager.h"
#include "core/Messages.h"
#include "main_window/EditorCalls.h"
#include "main_window/MainWindowLogic.h"
#include "platform/ui/WindowOpener.h"

namespace mainwindow {

namespace {
bool isAny(bo::BusinessObject* o, std::initializer_list<const char*> classes) {
  for (const char* c : classes)
    if (IsOf(o, QString::fromLatin1(c))) return true;
  return false;
}
}  // namespace

// The first matching branch wins. oclIsTypeOf accepts the exact class alone, while oclIsKindOf
// also accepts its subclasses. Each "if" needs its own "endif" at the end, so a new branch adds
// one there.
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

// oclAsType casts self before a member of the subclass is read. A sortament joins two names with a
// space: "A" under a standard named "B" reads "A B". An object that matches no branch gives an
// empty text.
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

// An object that is not a CategoryObject stays in the list; a CategoryObject stays when its
// visibleFlat is true.
const QString& ObjectsListExpression() {
  // Evaluated with a subscription, so a change of the user's categories
  // lists again. Inside select the element is the implicit self.
  static const QString text = QStringLiteral(
      "bCR->select((not oclIsKindOf(CategoryObject)) or oclAsType(CategoryObject).visibleFlat)");
  return text;
}

ObjectCommands ObjectRowCommands(bo::BusinessObject* o, bool editable) {
  ObjectCommands c;
  c.view = isAny(o, {"SortamentEx", "Material", "Processing", "Shape", "Sortament", "GOST", "AbsTreeNode"});
  // Update requires view. GOST_Mat or MaterialGroup is not in the view list by name, so it gets
  // update only where IsOf matches it through a class that is, such as GOST or AbsTreeNode.
  c.update = c.view && editable &&
             isAny(o, {"SortamentEx", "Material", "MaterialGroup", "Processing", "ProcessingGroup", "Shape",
                       "ShapeGroup", "Sortament", "GOST_Mat", "GOST_SORT", "Gost_Proc", "GOST_TU"});
  return c;
}

// True means that an editor was called for the object, not that the user confirmed anything: the
// editors' own results are dropped.
bool OpenObjectEditor(bo::BusinessObject* o, int mode, QWidget* caller) {
  using namespace editors;
  // CommandEntries.h declares many of the same entry names in mainwindow with other signatures.
  // Including it here would make the names used below ambiguous.
  auto& opener = uikit::windowOpener();
  const bool change = mode == core::EditChange;
  // These editors close the transaction opened for them.
  auto begin = [&] {
    // Must run before the editor is called, because the editor ends this transaction. In any other
    // mode, such as information, none is opened.
    if (change) catalogue::BeginTransaction();
  };
  if (IsOf(o, QStringLiteral("SortamentEx"))) {
    // No begin() here, nor for sortaments and groups below. This entry also takes the object
    // before the mode, unlike the others.
    opener.call<EditSortamentExEntry>(kEditSortamentEx, o, mode, caller);
  } else if (IsOf(o, QStringLiteral("Material"))) {
    begin();
    opener.call<EditMaterialEntry>(kEditMaterial, mode, o, caller);
  } else if (IsOf(o, QStringLiteral("Processing"))) {
    begin();
    opener.call<EditProcessingEntry>(kEditProcessing, mode, o, caller);
  } else if (IsOf(o, QStringLiteral("Shape"))) {
    begin();
    opener.call<EditShapeEntry>(kEditShape, mode, o, caller);
  } else if (IsOf(o, QStringLiteral("Sortament"))) {
    opener.call<EditSortamentEntry>(kEditSortament, mode, o, caller);
  } else if (IsOf(o, QStringLiteral("GOST"))) {
    begin();
    opener.call<EditDocumentEntry>(kEditDocument, mode, o, caller);
  } else if (IsOf(o, QStringLiteral("AbsTreeNode"))) {
    opener.call<EditGroupEntry>(kEditGroup, mode, o, caller);
  } else {
    // Reached before any transaction is begun or window called, so the caller can treat the object
    // as having no editor.
    return false;
  }
  return true;
}

}  // namespace mainwindow

/*
 * Decides how each kind of catalogue object is confirmed and deleted. A table built once ties an
 * entry to a class, a result rule and the expressions that find dependents; DeleteKindFor() and
 * DeleteKindForEntry() pick the kind for an object. RunDeleteConfirmation() builds a
 * DeleteConfirmLogic, which evaluates those expressions at once, then lets a window or a plain
 * question decide before the object is deleted. The window comes in as a function, so none is
 * built here.
 */
#include "editors/delete/DeleteConfirm.h"

#include <QtGlobal>
#include <exception>

#include "catalogue/Designation.h"
#include "core/Messages.h"
#include "core/Trace.h"
#include "core/widgets/Help.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Meta.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace editors {

namespace {

// The designation column of the lists of sortament instances.
std::vector<DeleteColumn> designationColumn() { return {{QStringLiteral("Наименование"), QString()}}; }

// Fills in what the lists of sortament instances share. The page stays empty unless given, and an
// empty page name makes ListVisible() show the list even without rows.
DeleteList instances(const QString& caption, const QString& expression, const QString& page = {}) {
  return {caption, page, expression, designationColumn(), {}, DeleteDetails::SortamentEx, false};
}

// Takes any UTF-8 char string, including the named message constants used below, which
// QStringLiteral cannot take.
QString S(const char* s) { return QString::fromUtf8(s); }

// Groups, contexts and property definitions.
void addStructureKinds(std::vector<DeleteKind>& k) {
  // The closing true marks the kind as a tree, the only one in the table: ListExpression() then
  // ignores the list's own expression. "parts" is still evaluated by the constructor and decides
  // whether the group has dependents.
  k.push_back({kDeleteGroup,
               S("TfrmCDelGroup"),
               S("AbsTreeNode"),
               core::help::CDelGroup,
               DeleteResult::None,
               {{S("Компоненты группы будут удалены !"), {}, S("parts"), {}, {}, DeleteDetails::None, false}},
               true});
  k.push_back({kDeleteContext,
               S("TfrmCDelContext"),
               S("Context"),
               core::help::CDelContext,
               DeleteResult::None,
               {{S("Свойства данного контекста"),
                 {},
                 S("propValue->orderby(properties.propDef.name)"),
                 {{S("Объект"), S("properties.propHavingObject.displayName")},
                  {S("Свойство"), S("properties.propDef.name")},
                  {S("Значение"), S("format")},
                  {S("Ед.изм."), S("mUnitDesignation")}},
                 {1.8, 2.3, 0.8, 0.5},
                 {},
                 true}}});
  // TrueOnOk means that RunDeleteConfirmation() reports the user's answer and leaves the object
  // itself undeleted.
  k.push_back(
      {kConfirmDeleteEnumItem,
       S("TfrmCDelPropDefEnumItem"),
       S("PropDefEnumItem"),
       core::help::CDelPropDef,
       DeleteResult::TrueOnOk,
       {{S("Удаляемые значения"),
         {},
         S("propValue"),
         {{S("Объект"), S("properties.propHavingObject.displayName")}, {S("Контекст"), S("context.name")}},
         {},
         DeleteDetails::None,
         true}}});
  k.push_back({kDeletePropDef,
               S("TfrmCDelPropDef"),
               S("PropDef"),
               core::help::CDelPropDef,
               DeleteResult::None,
               {{S("Удаляемые значения"),
                 {},
                 S("propHavingObjectProperties.propValue->orderby(properties.propHavingObject.name)"),
                 {{S("Объект"), S("properties.propHavingObject.displayName")},
                  {S("Значение"), S("format")},
                  {S("Ед.изм."), S("mUnitDesignation")},
                  {S("Контекст"), S("context.name")}},
                 {2.5, 1.0, 0.5, 1.6},
                 {},
                 true}}});
  // Has the same class as the kind before it, so the class alone cannot tell them apart;
  // DeleteKindFor() looks at the status. The rows here are documents rather than property values.
  k.push_back({kDeletePropDefDP,
               S("TfrmCDelPropDefDP"),
               S("PropDef"),
               core::help::CDelPropDef,
               DeleteResult::None,
               {{S("Удаление приведет к изменениям в шаблонах обозначения"),
                 {},
                 S("fieldDef.designationPattern.gOST_TU->orderby(displayName)"),
                 {{S("Технические условия"), S("displayName")}},
                 {},
                 DeleteDetails::Document,
                 true}}});
}

// Sortament instances and what they are made of.
void addCatalogueKinds(std::vector<DeleteKind>& k) {
  const QString usedBy = S("Используется для сортаментов");
  const std::vector<DeleteColumn> sortamentColumns = {{S("Наименование"), S("displayName")},
                                                      {S("ГОСТ"), S("gOST_SORT.name")}};
  k.push_back({kDeleteTypoSizeValue,
               S("TfrmCDelTSV"),
               S("TypoSizeValue"),
               core::help::CDelTSV,
               DeleteResult::TrueOnOk,
               {instances(S("Удаляемые экземпляры сортаментов"), S("sortamentEx"))}});
  k.push_back({kDeleteSortamentMaterial,
               S("TfrmCDelSM"),
               S("SortamentMaterial"),
               core::help::CDelSM,
               DeleteResult::TrueOnOk,
               {instances(S("Удаляемые экземпляры сортаментов"), S("sortamentEx"))}});
  // The only kind with two lists, each on a named page. A material that replaces nothing but has
  // sortament instances shows just the first page.
  k.push_back(
      {kDeleteMaterial,
       S("TfrmCDelMaterial"),
       S("Material"),
       core::help::CDelMaterial,
       DeleteResult::None,
       {instances(S("Удаляемые экземпляры сортаментов"), S("sortamentMaterial.sortamentEx"), S("tsSE")),
        {S("Является заменителем для..."),
         S("tsSubs"),
         S("substitutedbySubstitution.substitutedby->orderby(name)"),
         {{S("Наименование"), S("name")}, {S("ГОСТ"), S("gOST_Mat.name")}},
         {3.2, 1.3},
         DeleteDetails::Material,
         false}}});
  k.push_back({kDeleteShape,
               S("TfrmCDelShape"),
               S("Shape"),
               core::help::CDelShape,
               DeleteResult::None,
               {{usedBy,
                 {},
                 S("sortament->orderby(name)"),
                 sortamentColumns,
                 {3.5, 1.0},
                 DeleteDetails::Sortament,
                 false}}});
  k.push_back({kDeleteProcessing,
               S("TfrmCDelProcessing"),
               S("Processing"),
               core::help::CDelProcessing,
               DeleteResult::None,
               {{usedBy,
                 {},
                 S("sortament->orderby(name)"),
                 sortamentColumns,
                 {3.5, 1.0},
                 DeleteDetails::Sortament,
                 false}}});
  k.push_back({kDeleteSortament,
               S("TfrmCDelSortament"),
               S("Sortament"),
               core::help::CDelSortament,
               DeleteResult::None,
               {instances(S("Удаляемые экземпляры сортаментов"), S("sortamentMaterial.sortamentEx"))}});
}

// The standard documents.
void addDocumentKinds(std::vector<DeleteKind>& k) {
  k.push_back({kDeleteGostMat,
               S("TfrmCDelGostMat"),
               S("GOST_Mat"),
               core::help::CDelGostMat,
               DeleteResult::TrueWhenDeleted,
               {{S("Имеются ссылки от материалов"),
                 {},
                 S("material->orderby(name)"),
                 {{S("Наименование"), S("name")}},
                 {},
                 DeleteDetails::Material,
                 false}}});
  k.push_back({kDeleteGostSort,
               S("TfrmCDelGostSort"),
               S("GOST_SORT"),
               core::help::CDelGostSort,
               DeleteResult::TrueWhenDeleted,
               {{S("Удаляемые сортаменты"),
                 {},
                 S("sortament->orderby(name)"),
                 {{S("Наименование"), S("name")}},
                 {},
                 DeleteDetails::Sortament,
                 false}}});
  k.push_back({kDeleteGostProc,
               S("TfrmCDelGostProc"),
               S("Gost_Proc"),
               core::help::CDelGostProc,
               DeleteResult::TrueWhenDeleted,
               {{S("Имеются ссылки от обработок"),
                 {},
                 S("processing->orderby(name)"),
                 {{S("Наименование"), S("name")}},
                 {},
                 DeleteDetails::Processing,
                 false}}});
  // Does not go through instances(): the rows are sortament instances too, but they have three
  // columns with expressions of their own and a sort order.
  k.push_back({kDeleteGostTU,
               S("TfrmCDelGostTU"),
               S("GOST_TU"),
               core::help::CDelGostTU,
               DeleteResult::TrueWhenDeleted,
               {{S("Имеются ссылки от экземпляров сортаментов"),
                 {},
                 S("sortamentMaterial.sortamentEx->orderby(sortamentMaterial.sortament.name)"),
                 {{S("Сортамент"), S("sortamentMaterial.sortament.name")},
                  {S("Материал"), S("sortamentMaterial.material.name")},
                  {S("Типоразмер"), S("typoSizeValue.itemValue")}},
                 {2.2, 1.2, 1.0},
                 DeleteDetails::SortamentEx,
                 false}}});
}

// Without dependents to list: the plain question only.
void addPlainKinds(std::vector<DeleteKind>& k) {
  // An empty list set makes HasDependents() false, so these kinds go straight to
  // AskPlainQuestion(). They need no window name and no help context.
  const auto plain = [](DeleteEntry entry, const QString& cls, const QString& question, const QString& name,
                        const QString& caption) {
    return DeleteKind{entry, {}, cls, 0, DeleteResult::TrueWhenDeleted, {}, false, question, name, caption};
  };
  k.push_back(plain(kDeleteSortamentEx, S("SortamentEx"), S(core::rs::ConfirmDeleteNamed), S("name"),
                    S(core::rs::ApplicationTitle)));
  // The object's name replaces %s. For a group named Steel the user reads: Удалить группу "Steel"
  // ?
  k.push_back(
      plain(kDeleteClassificationNode, S("ClassificationNode"), S("Удалить группу \"%s\" ?"), S("name"), {}));
  k.push_back(plain(kDeleteClassificationLeaf, S("ClassificationLeaf"), S("Удалить объект \"%s\" ?"),
                    S("designation"), {}));
}

// The order matters, because DeleteKindFor() takes the first kind whose class fits. A kind for a
// derived class must stand before the kind for its base class, or it is not found.
std::vector<DeleteKind> makeKinds() {
  std::vector<DeleteKind> k;
  addStructureKinds(k);
  addCatalogueKinds(k);
  addDocumentKinds(k);
  addPlainKinds(k);
  return k;
}

// Climbs from the object's own class through its base classes, so an object of a derived class
// also fits. Whole names are compared without regard to case: "PropDefEnumItem" does not pass for
// "PropDef".
bool isA(bo::BusinessObject* object, const QString& className) {
  for (const bo::ClassInfo* c = &object->classInfo(); c; c = c->super)
    if (c->name.compare(className, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Evaluates an expression on the object and gives the result as text. A failure is traced and
// gives an empty string, so callers must accept an empty result.
QString text(bo::BusinessObject* object, const QString& expression) {
  try {
    const bo::ocl::Element e = bo::ocl::evaluate(object->system(), object, expression);
    return e.value.toString();
  } catch (const std::exception& e) {
    // The question is still asked, with the name left empty.
    core::Trace(QStringLiteral("delete question: %1 of %2: %3")
                    .arg(expression, object->classInfo().name, QString::fromUtf8(e.what())));
    return {};
  }
}

}  // namespace

// Built on the first call and constant afterwards, so pointers and references to its elements stay
// valid and can be compared to tell kinds apart.
const std::vector<DeleteKind>& DeleteKinds() {
  static const std::vector<DeleteKind> kinds = makeKinds();
  return kinds;
}

// Gives null for an entry that has no row in the table, as is the case with kDeleteObject.
const DeleteKind* FindDeleteKind(DeleteEntry entry) {
  for (const DeleteKind& k : DeleteKinds())
    if (k.entry == entry) return &k;
  return nullptr;
}

const DeleteKind* DeleteKindFor(bo::BusinessObject* object) {
  if (!object) return nullptr;
  // Property definitions are settled first, since two kinds share the class. Status 3 selects
  // kDeletePropDefDP. Any other status selects kDeletePropDef, and so does one that cannot be
  // read, because an empty text converts to 0.
  if (isA(object, QStringLiteral("PropDef")))
    return FindDeleteKind(text(object, QStringLiteral("status")).toInt() == 3 ? kDeletePropDefDP
                                                                              : kDeletePropDef);
  // PropDef kinds are passed over here because the status has already decided between them; the
  // first other kind that fits wins.
  for (const DeleteKind& k : DeleteKinds())
    if (k.className != QLatin1String("PropDef") && isA(object, k.className)) return &k;
  return nullptr;
}

// Evaluates each list once, so rows_ has one entry per list in the same order and the other
// methods can share an index. The rows are a snapshot and do not follow later changes. Unlike in
// text(), a failing expression is not caught, so the exception reaches the caller before any
// question or deletion.
DeleteConfirmLogic::DeleteConfirmLogic(const DeleteKind& kind, bo::BusinessObject* object)
    : kind_(kind), object_(object) {
  for (const DeleteList& list : kind_.lists) {
    std::vector<bo::BusinessObject*> rows;
    const bo::ocl::Element e = bo::ocl::evaluate(object_->system(), object_, list.expression);
    // An expression may give a list or a single object; a single one becomes a list of one row. A
    // result without an object leaves the list empty, but still adds its entry to keep the indexes
    // aligned.
    if (e.kind == bo::ocl::Element::Kind::ObjectList)
      rows = e.objects;
    else if (e.object)
      rows.push_back(e.object);
    rows_.push_back(std::move(rows));
  }
}

// One row in any list is enough. This chooses between the window and the plain question in
// RunDeleteConfirmation().
bool DeleteConfirmLogic::HasDependents() const {
  for (const auto& rows : rows_)
    if (!rows.empty()) return true;
  return false;
}

// Only a list on a named page disappears when it has no rows. An index outside the lists throws,
// because at() checks it.
bool DeleteConfirmLogic::ListVisible(int list) const {
  return kind_.lists.at(size_t(list)).pageName.isEmpty() || !Rows(list).empty();
}

// Needs both a details window for this kind of row and at least one row to open it for.
bool DeleteConfirmLogic::DetailsEnabled(int list) const {
  return kind_.lists.at(size_t(list)).details != DeleteDetails::None && !Rows(list).empty();
}

// Opens the row's own editor in information mode. The cast must match the class the list holds; a
// row of another class opens nothing.
void DeleteConfirmLogic::ShowDetails(int list, bo::BusinessObject* row) const {
  if (!row) return;
  const int mode = core::EditInfo;
  const quintptr client = uikit::ClientWindow();
  auto& opener = uikit::windowOpener();
  switch (kind_.lists.at(size_t(list)).details) {
    case DeleteDetails::None:
      break;
    case DeleteDetails::SortamentEx:
      // This entry takes the object before the mode, while the other four below take the mode
      // first.
      if (auto* o = dynamic_cast<TSortamentEx*>(row)) opener.call(kEditSortamentEx, o, mode, client);
      break;
    case DeleteDetails::Material:
      if (auto* o = dynamic_cast<TMaterial*>(row)) opener.call(kEditMaterial, mode, o, client);
      break;
    case DeleteDetails::Sortament:
      if (auto* o = dynamic_cast<TSortament*>(row)) opener.call(kEditSortament, mode, o, client);
      break;
    case DeleteDetails::Processing:
      if (auto* o = dynamic_cast<TProcessing*>(row)) opener.call(kEditProcessing, mode, o, client);
      break;
    case DeleteDetails::Document:
      if (auto* o = dynamic_cast<TGOST*>(row)) opener.call(kEditDocument, mode, o, client);
      break;
  }
}

// Empty when the name cannot be evaluated; the question is then asked without a name.
QString DeleteConfirmLogic::ObjectName() const { return text(object_, kind_.nameExpression); }

bool DeleteConfirmLogic::AskPlainQuestion() const {
  // Kinds without wording of their own use the common delete question; the others format theirs
  // and bring their own caption.
  if (kind_.question.isEmpty()) return core::ConfirmDeleteObject(ObjectName());
  return core::AskYesNo(core::FormatMsg(core::FixLineBreaks(kind_.question), {ObjectName()}),
                        kind_.questionCaption);
}

void DeleteConfirmLogic::Delete() { object_->Delete(); }

// Returns false after a cancel, but a false does not prove that nothing was deleted. A material
// confirmed in the window is deleted and still gives false, as its result rule is None. A GOST_Mat
// without materials gets the plain question, and after a yes it is deleted and gives true.
bool RunDeleteConfirmation(const DeleteKind& kind, bo::BusinessObject* object,
                           const DeleteWindowRunner& window) {
  if (!object) return false;
  DeleteConfirmLogic logic(kind, object);
  // These kinds show the window even when there are no dependents, and return before Delete().
  // Without a window function the answer is false.
  if (kind.result == DeleteResult::TrueOnOk) return window && window(logic);
  bool confirmed = false;
  // With dependents present, a missing window function counts as a refusal; the plain question is
  // not asked in its place, since it would not mention them.
  if (logic.HasDependents())
    confirmed = window && window(logic);
  else
    confirmed = logic.AskPlainQuestion();
  if (!confirmed) return false;
  logic.Delete();
  return kind.result == DeleteResult::TrueWhenDeleted;
}

// Finds the kind for an entry and makes sure that it suits the object. kDeleteObject leaves the
// choice to the object's class; any other entry must name the same kind that DeleteKindFor() would
// choose.
const DeleteKind& DeleteKindForEntry(DeleteEntry entry, bo::BusinessObject* object) {
  const DeleteKind* kind = entry == kDeleteObject ? DeleteKindFor(object) : FindDeleteKind(entry);
  // Compares addresses within the one table. Thus kDeletePropDef is refused for a definition with
  // status 3, although the class fits, because kDeletePropDefDP is the kind for it.
  if (!kind || DeleteKindFor(object) != kind)
    throw veltrano::Error(
        QStringLiteral("%1 does not take an object of class %2").arg(entry.text(), object->classInfo().name));
  return *kind;
}

// Gives an empty text without a designation builder or when the object is no sortament instance; a
// null instance also fails the cast.
QString DeleteRowDesignation(catalogue::TSortamentExDesignation* designation, bo::BusinessObject* instance) {
  auto* ex = dynamic_cast<TSortamentEx*>(instance);
  if (!designation || !ex) return {};
  try {
    // The builder is the caller's and is pointed at a new instance on each call, so this must come
    // before GetXML().
    designation->SetSortamentEx(ex);
    return catalogue::TranslateDesignation(designation->GetXML(), 1);
  } catch (const std::exception&) {
    return {};  // a designation that cannot be built shows empty
  }
}

QString DeleteConfirmLogic::ListExpression(int list) const {
  // Joins subgroups and leaves into one expression of the form A->union(B), whatever the list
  // index. For other kinds the index must be valid, as at() throws otherwise.
  if (kind_.tree) return kGroupSubgroups + QStringLiteral("->union(") + kGroupLeaves + ')';
  return kind_.lists.at(size_t(list)).expression;
}

}  // namespace editors

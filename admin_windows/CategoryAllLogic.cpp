/*
 * Carries out the category manager's commands on the object system and tells when each of them is
 * live. select stores the chosen nodes, and a command checks its own condition again, asks or
 * opens the editor where needed, changes the objects and returns true when the tree has to be read
 * anew. begin opens the level that the changes belong to and must come before the commands; close
 * then keeps them or drops them. tree describes the levels to show and depends on the flags for
 * objects and transparent ones.
 */
#include "admin_windows/CategoryAllLogic.h"

#include <QStringList>

#include "admin/AdminCommon.h"
#include "catalogue/Categories.h"
#include "catalogue/UndoManager.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectList.h"
#include "platform/objsys/ocl/Ocl.h"

namespace admin {

namespace rs {
inline constexpr char DeleteGroupQuestion[] = "Удалить группу категорий \"%s\" ?";
inline constexpr char DeleteCategoryQuestion[] = "Удалить категорию \"%s\" ?";
inline constexpr char RemoveLinkQuestion[] = "Удалить связь объекта \"%s\"\nс категорией \"%s\" ?";
inline constexpr char RemoveLinksQuestion[] = "Удалить связь выделенных объектов с категорией ?";
}  // namespace rs

CategoryAllLogic::CategoryAllLogic(const catalogue::Session& session, ElementEditor editor,
                                   std::function<void()> refreshRights)
    : session_(session), editor_(std::move(editor)), refreshRights_(std::move(refreshRights)) {}

void CategoryAllLogic::select(std::vector<Node> nodes) { nodes_ = std::move(nodes); }

bool CategoryAllLogic::groupSelected() const { return dynamic_cast<TAdmCategoryGroup*>(current()); }
bool CategoryAllLogic::categorySelected() const { return dynamic_cast<TAdmCategory*>(current()); }
bool CategoryAllLogic::objectSelected() const { return dynamic_cast<TCategoryObject*>(current()); }

bool CategoryAllLogic::insertEnabled() const {
  // A result of 0 is taken as no free code left, which turns insertion off.
  return current() && session_.system && FindFreeCategoryCode(*session_.system) != 0;
}

// Root groups come with the catalogue: they are neither changed nor deleted.
bool CategoryAllLogic::updateGroupEnabled() const {
  auto* group = dynamic_cast<TAdmCategoryGroup*>(current());
  return group && group->Get_partOf();
}

bool CategoryAllLogic::cutEnabled() const {
  auto* element = dynamic_cast<TAdmElement*>(current());
  // The class test comes first, so element is not null when its partOf is read. An element without
  // partOf is a root and cannot be cut.
  return (groupSelected() || categorySelected()) && element->Get_partOf();
}

// A category stands for the group that holds it, so pasting on a category puts the element beside
// it. An object or an empty selection gives null.
TAdmCategoryGroup* CategoryAllLogic::pasteTarget() const {
  if (auto* group = dynamic_cast<TAdmCategoryGroup*>(current())) return group;
  if (auto* category = dynamic_cast<TAdmCategory*>(current()))
    return dynamic_cast<TAdmCategoryGroup*>(category->Get_partOf());
  return nullptr;
}

// A cut category may go to any target. For a cut group the path from the target up to the root is
// searched: with A holding B and B holding C, pasting A on C meets C, B and then A, and is
// refused.
bool CategoryAllLogic::pasteEnabled() const {
  TAdmCategoryGroup* target = pasteTarget();
  if (!cut_ || !target) return false;
  if (dynamic_cast<TAdmCategory*>(cut_)) return true;
  // A group never goes into itself or below itself.
  for (TAdmElement* at = target; at; at = at->Get_partOf())
    if (at == cut_) return false;
  return true;
}

// With an object selected, the new element goes into the group of the category the object is
// listed under. That category comes from the node's parent, since the object may belong to
// several.
TAdmCategoryGroup* CategoryAllLogic::parentForNewGroup() const {
  if (TAdmCategoryGroup* target = pasteTarget()) return target;
  if (objectSelected() && !nodes_.empty())
    if (auto* category = dynamic_cast<TAdmCategory*>(nodes_.front().parent))
      return dynamic_cast<TAdmCategoryGroup*>(category->Get_partOf());
  return nullptr;
}

bool CategoryAllLogic::insertGroup() {
  TAdmCategoryGroup* parent = parentForNewGroup();
  if (!insertGroupEnabled() || !parent) return false;
  auto* group = session_.system->create<TAdmCategoryGroup>();
  group->Set_partOf(parent);
  group->Set_Status(1);
  // The group already exists and hangs in the tree while the editor is open, so it must be deleted
  // when the user cancels or no editor is set.
  if (!editor_ || !editor_(group, 0)) {
    group->Delete();
    return false;
  }
  if (refreshRights_) refreshRights_();
  return true;
}

bool CategoryAllLogic::insertCategory() {
  TAdmCategoryGroup* parent = parentForNewGroup();
  if (!insertEnabled() || !parent) return false;
  auto* category = session_.system->create<TAdmCategory>();
  // Unlike a new group, the category gets its code, group and role only after the editor was
  // accepted, so a cancelled one is deleted before it is linked anywhere.
  if (!editor_ || !editor_(category, 0)) {
    category->Delete();
    return false;
  }
  category->Set_Status(1);
  // The code is the position of this category's letter in an object's category string, as
  // objectsExpression reads it. Two categories with one code would share their objects.
  category->Set_Code(FindFreeCategoryCode(*session_.system));
  category->Set_partOf(parent);
  if (TAdmRole* role = FindBuiltInRole(*session_.system)) role->Get_admCategory().Add(category);
  category->Set_Enabled(true);
  if (refreshRights_) refreshRights_();
  return true;
}

bool CategoryAllLogic::update() {
  auto* element = dynamic_cast<TAdmElement*>(current());
  const bool live = categorySelected() ? updateEnabled() : updateGroupEnabled();
  if (!element || !live || !editor_ || !editor_(element, 1)) return false;
  if (refreshRights_) refreshRights_();
  return true;
}

bool CategoryAllLogic::deleteSelected() {
  auto* element = dynamic_cast<TAdmElement*>(current());
  const bool live = categorySelected() ? updateEnabled() : updateGroupEnabled();
  if (!element || !live) return false;
  const char* question = categorySelected() ? rs::DeleteCategoryQuestion : rs::DeleteGroupQuestion;
  if (!core::AskWarningYesNo(core::FormatMsg(QString::fromUtf8(question), {element->Get_Name()})))
    return false;
  // Both hold plain pointers that may lead to the element or to something below it, so they are
  // emptied before the deletion. The local pointer is enough for the rest.
  nodes_.clear();
  cut_ = nullptr;
  // A group takes its subgroups and categories along; a category's deletion
  // hook writes "N" into the objects that held it.
  element->Delete();
  if (refreshRights_) refreshRights_();
  return true;
}

void CategoryAllLogic::cut() {
  if (cutEnabled()) cut_ = dynamic_cast<TAdmElement*>(current());
}

bool CategoryAllLogic::paste() {
  if (!pasteEnabled()) return false;
  // A move is only a change of partOf, and the parts of a group stay attached to it. Emptying cut_
  // makes one cut serve one paste.
  cut_->Set_partOf(pasteTarget());
  cut_ = nullptr;
  if (refreshRights_) refreshRights_();
  return true;
}

QString CategoryAllLogic::removeLinksQuestion() const {
  if (nodes_.size() > 1) return QString::fromUtf8(rs::RemoveLinksQuestion);
  auto* object = dynamic_cast<TCategoryObject*>(current());
  auto* category = nodes_.empty() ? nullptr : dynamic_cast<TAdmCategory*>(nodes_.front().parent);
  return core::FormatMsg(
      QString::fromUtf8(rs::RemoveLinkQuestion),
      {object ? object->Get_coDisplayName() : QString(), category ? category->Get_Name() : QString()});
}

bool CategoryAllLogic::removeLinks() {
  if (!objectSelected() || !core::AskWarningYesNo(removeLinksQuestion())) return false;
  // Each object leaves the category under which it was selected.
  for (const Node& n : nodes_) {
    // A mixed selection may also hold groups or categories. Nodes that are not an object below a
    // category are skipped.
    auto* object = dynamic_cast<TCategoryObject*>(n.object);
    auto* category = dynamic_cast<TAdmCategory*>(n.parent);
    if (object && category) catalogue::RemoveCategory(object, category);
  }
  nodes_.clear();
  catalogue::RefreshUserCategories();
  return true;
}

QString CategoryAllLogic::objectsExpression(int code) const {
  // arg replaces both %1 marks at once: code 7 gives category.subString(7,7)='A', so an object is
  // listed when the seventh character of its category string is A. With showTransparent_ on, a T
  // in that place is enough too.
  QString condition = QStringLiteral("(category.subString(%1,%1)='A')").arg(code);
  if (showTransparent_) condition += QStringLiteral("or(category.subString(%1,%1)='T')").arg(code);
  return QStringLiteral(
             "cObject->select(categoryClassEnabled and(%1))->orderby(categoryClassName+coDisplayName)")
      .arg(condition);
}

boviews::TreeDescription CategoryAllLogic::tree() const {
  boviews::TreeDescription d;
  d.levels.push_back({QStringLiteral("AdmCategoryGroup"),
                      QStringLiteral("name"),
                      {QStringLiteral("parts->filterOnType(AdmCategoryGroup)->orderby(name)"),
                       QStringLiteral("parts->filterOnType(AdmCategory)->orderby(name)")},
                      {}});
  boviews::TreeLevel categories{QStringLiteral("AdmCategory"), QStringLiteral("name"), {}, {}};
  if (showObjects_) {
    // The list depends on the category's code, so it is read per node.
    categories.computed = [this](bo::BusinessObject* o, bo::BusinessObject*, bo::Subscriber& subscriber) {
      auto* category = static_cast<TAdmCategory*>(o);
      // The subscriber goes into the evaluation so that the list can follow changes in the values
      // it was read from, such as categoryClassEnabled.
      return bo::ocl::evaluate(o->system(), o, objectsExpression(category->Get_Code()), nullptr, &subscriber)
          .objects;
    };
  }
  d.levels.push_back(std::move(categories));
  d.levels.push_back({QStringLiteral("CategoryObject"), QStringLiteral("coDisplayName"), {}, {}});
  return d;
}

std::vector<catalogue::TMyCategoryClass*> CategoryAllLogic::filterClasses() {
  catalogue::CategoryClassSet& set = catalogue::CategoryClasses();
  // The order must match filterCaptions, because setClassEnabled takes the row as an index: 0
  // property definitions, 1 materials, 2 sortament instances. The pointers lead into the set
  // itself, so a change is seen by others who read it.
  return {&set.propDefs, &set.materials, &set.sortamentInstances};
}

QStringList CategoryAllLogic::filterCaptions() {
  return {QStringLiteral("Определения свойств"), QStringLiteral("Материалы"),
          QStringLiteral("Экземпляры сортаментов")};
}

void CategoryAllLogic::setClassEnabled(int line, bool enabled) {
  const auto classes = filterClasses();
  // Catches rows outside the list, such as the -1 that QListWidget::row gives for an item it does
  // not hold.
  if (line < 0 || line >= int(classes.size())) return;
  classes[line]->SetEnabled(enabled);
  refreshTypeFilter();
}

void CategoryAllLogic::setAllClassesEnabled(bool enabled) {
  for (catalogue::TMyCategoryClass* c : filterClasses()) c->SetEnabled(enabled);
  refreshTypeFilter();
}

// Flipping the event makes every object's categoryClassEnabled computed again.
void CategoryAllLogic::refreshTypeFilter() {
  const bo::ObjectList categories(*session_.system, TAdmCategory::staticClassInfo());
  for (bo::BusinessObject* o : categories) {
    TCategoryObjectList objects = static_cast<TAdmCategory*>(o)->Get_cObject();
    for (int i = 0; i < objects.Count(); ++i) {
      TCategoryObject* object = objects.GetItem(i);
      // Only the change counts, not the value: true becomes false and false becomes true, so each
      // call is a real change.
      object->Set_CategoryClassEvent(!object->Get_CategoryClassEvent());
    }
  }
}

void CategoryAllLogic::begin() {
  // A repeated call while the level is open must not clear cut_ or open the level twice.
  if (open_) return;
  level_.open();
  open_ = true;
  cut_ = nullptr;
}

bool CategoryAllLogic::canClose(bool ok) const {
  return ok || catalogue::ConfirmDiscardChanges(
                   *session_.system, [](const QString& question) { return core::AskWarningYesNo(question); });
}

void CategoryAllLogic::close(bool ok) {
  // A second call ends here, which lets the window's destructor call close after done already has.
  if (!open_) return;
  cut_ = nullptr;
  // A save that throws leaves the level open, so a later cancel rolls it back.
  level_.close(ok || !catalogue::HasUnsavedChanges(*session_.system));
  // Reached only if the level closed without throwing. When nothing was changed, even Cancel
  // closes the level as kept, since there is nothing to roll back.
  open_ = false;
  // The rights may have been worked out from changes that are now dropped, so after a cancel they
  // are read again.
  if (!ok && refreshRights_) refreshRights_();
}

}  // namespace admin

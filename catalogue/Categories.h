#pragma once
// Access categories and the applicability bit (bit 0 of Status) spread over
// the catalogue's linked objects, and the category-class descriptors that the
// category windows read. Every change here is an ordinary object change
// inside the caller's transaction.
#include <QChar>
#include <QString>

#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"

namespace catalogue {

// ---- category-class descriptors

class TMyCategoryClass : public model::CategoryClassDescriptor {
 public:
  TMyCategoryClass(QString name, bool canAssign, bool visible, bool isGroup)
      : Name(std::move(name)), CanAssign(canAssign), Visible(visible), IsGroup(isGroup) {}
  void SetEnabled(bool flag) { Enabled = flag; }

  QString caption() const override { return Name; }
  bool canAssign() const override { return CanAssign; }
  bool visible() const override { return Visible; }
  bool isGroup() const override { return IsGroup; }
  bool enabled() const override { return Enabled; }

  QString Name;
  bool CanAssign, Visible, IsGroup;
  bool Enabled = true;
};

// The six descriptors; made on first use and kept to the end of the process.
struct CategoryClassSet {
  TMyCategoryClass dummy, materialGroups, propDefGroups, sortamentInstances, materials, propDefs;
};
CategoryClassSet& CategoryClasses();

// Puts the descriptor of the object's class into its Tag.
void AssignCategoryClass(TCategoryObject* object);

// ---- applicability

void MarkApplicable(TCategoryObject* object);
void MarkTreeElementApplicable(TAbsTreeElement* element);
void MarkMaterialGroupApplicable(TAbsTreeElement* element);
void MarkProcessingGroupApplicable(TAbsTreeElement* element);
void MarkShapeGroupApplicable(TAbsTreeElement* element);
void MarkMaterialApplicable(TMaterial* material);
void MarkProcessingApplicable(TProcessing* processing);
void MarkSortamentApplicable(TSortament* sortament);
void MarkSortamentMaterialApplicable(TSortamentMaterial* link);
void MarkSortamentExApplicable(TSortamentEx* instance);

// Deletion hooks: the object about to go still counts ("fewer than two").
void UnmarkSortamentExApplicable(TSortamentEx* instance);
void UnmarkSortamentMaterialApplicable(TSortamentMaterial* link);
void UnmarkSortamentApplicable(TSortament* sortament);
void UnmarkMaterialApplicable(TMaterial* material);
void UnmarkProcessingApplicable(TProcessing* processing);
void UnmarkShapeApplicable(TShape* shape);
// After a material's applicability was switched off in its editor.
void UpdateMaterialApplicable(TMaterial* material);
// Clears a material, processing or shape group (and the groups above) that nothing keeps.
void UnmarkGroupApplicable(TAbsTreeNode* group);
void UnmarkGostMatApplicable(TGOST_Mat* standard);
void UnmarkGostProcApplicable(TGost_Proc* standard);
void UnmarkGostSortApplicable(TGOST_SORT* standard);
void UnmarkGostTUApplicable(TGOST_TU* document);

// Sortament instances reached from the object by `path` (an OCL text of the
// program, ending with a point or empty).
int CountSortamentEx(TCategoryObject* object, const QString& path);

// ---- categories

// Links one object; returns the link object (none for none).
TCategories* LinkCategory(TCategoryObject* object, TAdmCategory* category, QChar mode);
TCategories* LinkCategoryTransparent(TCategoryObject* object, TAdmCategory* category);
// The element and every group above it, transparently.
void LinkCategoryUpwards(TAbsTreeElement* element, TAdmCategory* category);

// Assigns a category by the object's class and passes it on as "T".
void ApplyCategory(TCategoryObject* object, TAdmCategory* category, QChar mode);
void ApplyCategoryToMaterial(TMaterial* material, TAdmCategory* category, QChar mode);
void ApplyCategoryToSortamentEx(TSortamentEx* instance, TAdmCategory* category, QChar mode);
void ApplyCategoryToSortament(TSortament* sortament, TAdmCategory* category, QChar mode);
void ApplyCategoryToShape(TShape* shape, TAdmCategory* category, QChar mode);
void ApplyCategoryToProcessing(TProcessing* processing, TAdmCategory* category, QChar mode);
void ApplyCategoryToPropDef(TPropDef* propDef, TAdmCategory* category, QChar mode);

void PropagateSortamentCategories(TSortament* sortament);
void PropagateMaterialCategories(TMaterial* material);
void DropUnusedGostMatCategories(TGOST_Mat* standard);
void RebuildGostProcCategories(TGost_Proc* standard);
void DropUnusedShapeCategories(TShape* shape);
void DropUnusedProcessingCategories(TProcessing* processing);

// Objects reached by `path` (an OCL text of the program) that hold the category.
int CountCategoryHolders(TCategoryObject* object, TAdmCategory* category, const QString& path);
// Deletes the link when present and writes "N" at the category's code.
void UnlinkCategory(TCategoryObject* object, TAdmCategory* category);
// Upward while no member of the element holds the category.
void UnlinkCategoryUpwards(TAbsTreeElement* element, TAdmCategory* category);
// Takes a category away by the object's class, with the reverse propagation.
void RemoveCategory(TCategoryObject* object, TAdmCategory* category);
void RemoveAllCategories(TCategoryObject* object);

// Flips the current user's EnabledPublicCategories and back, so that every
// visibility member computes again.
void RefreshUserCategories();

// Adds the listeners of the model's service entries (category class,
// category withdrawal, the applicability deletion hooks).
void InstallCategoryServices(model::ModelServices& services);

}  // namespace catalogue

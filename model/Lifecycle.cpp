// Creation, update and deletion hooks of the catalogue classes.
#include <QObject>

#include "model/Identity.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "model/hooks/SharedHooks.h"

namespace model {

ModelServices& modelServices() {
  static ModelServices services;
  return services;
}

}  // namespace model

namespace {

const QString kNoCategory(32, QLatin1Char('N'));

}  // namespace

using model::modelServices;

// ---- creation

void TBusinessClassesRoot::CompleteCreate() {
  bo::BusinessObject::CompleteCreate();
  DirtyStatus = 0;
}

void TCategoryObject::CompleteCreate() {
  TArticleAbleObject::CompleteCreate();
  Set_Category(kNoCategory);
  modelServices().assignCategoryClass(this);
}

void TIDAbleObject::CompleteCreate() {
  TCategoryObject::CompleteCreate();
  Set_ObjectID(model::NewObjectID());
}

void TVersionAbleObject::CompleteCreate() {
  TIDAbleObject::CompleteCreate();
  Set_VersionID(QStringLiteral("v1.2"));
}

void TNameAbleObject::CompleteCreate() {
  TVersionAbleObject::CompleteCreate();
  modelhooks::NewNamed(this);
}

MODELHOOKS_DEFINE_CREATION_HOOKS()

void TPropDef::CompleteCreate() {
  TPropDefAbs::CompleteCreate();
  modelhooks::NewDefinition(this);
  Set_Options(0);
}

void TSortamentEx::CompleteCreate() {
  TPropHavingObject::CompleteCreate();
  modelhooks::NewInstance(this);
  Set_HashCode(QStringLiteral("NOTHASHCODE"));
}

void TDesignationPattern::CompleteCreate() {
  TBusinessClassesRoot::CompleteCreate();
  modelhooks::NewPatternRoot<TFieldDef>(this)->Set_Expression(
      QStringLiteral("Не настроен шаблон обозначения !"));
}

void TFieldDef::CompleteCreate() {
  TBusinessClassesRoot::CompleteCreate();
  modelhooks::NewField(this);
}

void TClassificationNode::CompleteCreate() {
  TClassificationObject::CompleteCreate();
  Set_Status(-1);
}

// ---- update

void TBusinessClassesRoot::CompleteUpdate() {
  bo::BusinessObject::CompleteUpdate();
  // Stores nothing: marks BoldID out of date so that it is read again from
  // the database identity.
  Set_BoldID(0);
}

// ---- deletion

void TBusinessClassesRoot::PrepareDelete() {
  bo::BusinessObject::PrepareDelete();
  modelServices().objectDeleted(this);
}

void TCategoryObject::PrepareDelete() {
  TArticleAbleObject::PrepareDelete();
  modelServices().removeAllCategories(this);
}

// The catalogue objects below clear their usage flags instead of
// withdrawing categories: they skip the category object's step.

void TMaterial::PrepareDelete() {
  TBusinessClassesRoot::PrepareDelete();
  if (!Get_ObjectID().isEmpty()) modelServices().unmarkMaterialApplicable(this);
}

void TProcessing::PrepareDelete() {
  TBusinessClassesRoot::PrepareDelete();
  modelServices().unmarkProcessingApplicable(this);
}

void TShape::PrepareDelete() {
  TBusinessClassesRoot::PrepareDelete();
  modelServices().unmarkShapeApplicable(this);
}

void TSortament::PrepareDelete() {
  TBusinessClassesRoot::PrepareDelete();
  modelServices().unmarkSortamentApplicable(this);
}

void TSortamentEx::PrepareDelete() {
  TBusinessClassesRoot::PrepareDelete();
  modelServices().unmarkSortamentExApplicable(this);
}

void TSortamentMaterial::PrepareDelete() {
  TBusinessClassesRoot::PrepareDelete();
  modelServices().unmarkSortamentMaterialApplicable(this);
}

void TClassificationLeaf::PrepareDelete() {
  TClassificationObject::PrepareDelete();
  auto props = Get_externalProp();
  while (props.Count() > 0) {
    auto* first = props.GetItem(0);
    first->Delete();
    // A property that deleting did not unlink would stop the loop forever.
    if (props.Count() > 0 && props.GetItem(0) == first) props.remove(first);
  }
}

void TCodificationTemplateItem::PrepareDelete() {
  TCodificationInUseObject::PrepareDelete();
  if (Tag != 0) {
    try {
      delete reinterpret_cast<QObject*>(Tag);
    } catch (...) {
      // Deletion goes on whatever freeing the item's form did.
    }
    Tag = 0;
  }
}

void TCodificationAttributeItem::PrepareDelete() { TBusinessClassesRoot::PrepareDelete(); }

void TAdmCategory::PrepareDelete() {
  TAdmLeaf::PrepareDelete();
  const int pos = Get_Code();
  auto objects = Get_cObject();
  const int n = objects.Count();  // taken before the loop
  for (int i = 0; i < n && i < objects.Count(); ++i) {
    auto* o = objects.GetItem(i);
    QString category = o->Get_Category();
    // A code outside the category string names no letter to clear.
    if (pos < 1 || pos > category.size()) continue;
    category[pos - 1] = QLatin1Char('N');
    o->Set_Category(category);
  }
}

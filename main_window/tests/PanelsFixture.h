#pragma once
// The shipped sample opened as the program opens it, boxes answered by the
// test, for the panel and picker tests, with look-ups by name.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "catalogue/ClipBoard.h"
#include "catalogue/LookUps.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "core/SharedServices.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/MessageBox.h"

namespace paneltest {

class CatalogueFixture : public ::testing::Test {
 protected:
  ~CatalogueFixture() override {
    catalogue::GetClipBoard().Clear(false);
    core::SelectableClasses().clear();
  }
  bo::ObjectSystem& system() { return sampleCatalogue.system(); }
  // The first object `ocl` gives with varName set to `name`.
  bo::BusinessObject* find(const QString& ocl, const QString& name) {
    return sampleCatalogue.find(ocl, name);
  }
  TMaterial* material(const QString& name) {
    return dynamic_cast<TMaterial*>(
        find(QStringLiteral("Material.allInstances->select(name=varName)"), name));
  }
  // A sortament by its standard's name.
  TSortament* sortament(const QString& standard) {
    return dynamic_cast<TSortament*>(
        find(QStringLiteral("Sortament.allInstances->select(gost_Sort.name=varName)"), standard));
  }
  TSortamentMaterial* link(const QString& materialName, const QString& standard) {
    return catalogue::FindSortamentMaterial(material(materialName), sortament(standard));
  }
  // A new link without instances.
  TSortamentMaterial* newLink(const QString& materialName, const QString& standard) {
    material(materialName)->Get_sortament().Add(sortament(standard));
    return link(materialName, standard);
  }
  TTypoSizeValue* typoSize(const QString& standard, const QString& value) {
    for (auto* t : sortament(standard)->Get_typoSizeValue())
      if (static_cast<TTypoSizeValue*>(t)->Get_ItemValue() == value) return static_cast<TTypoSizeValue*>(t);
    return nullptr;
  }
  TSortamentEx* instance(TSortamentMaterial* l, const QString& value) {
    for (auto* o : l->Get_sortamentEx()) {
      auto* e = static_cast<TSortamentEx*>(o);
      if (e->Get_typoSizeValue()->Get_ItemValue() == value) return e;
    }
    return nullptr;
  }

  uikit::AnsweringUiService ui;
  cattest::OpenCatalogue sampleCatalogue;
};

inline void settle() {
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

template <class T>
QStringList texts(const std::vector<bo::BusinessObject*>& list, QString (T::*get)()) {
  QStringList out;
  for (auto* o : list) out << (static_cast<T*>(o)->*get)();
  return out;
}

}  // namespace paneltest

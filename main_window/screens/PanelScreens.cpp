// Writes the typo-sizes panel (designations drawn by the stand-in
// translator under a template of a technical-conditions document) and each
// picker, filled from the catalogue of the current settings, to PNG files.
// Run by scripts/screenshots-panels.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <cstdio>

#include "catalogue/BoldDataModule.h"
#include "catalogue/Designation.h"
#include "catalogue/LookUps.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "main_window/panels/TypoSizesPanel.h"
#include "main_window/pickers/Pickers.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/ui/Locator.h"

namespace {

// Draws the typo-sizes panel and the pickers into numbered PNG files. main loads the translator,
// opens one catalogue for the whole run and gives one material and sortament link a document with
// a template, so that its instances have designations to draw. It then shows each window in turn
// and passes it to shoot, which writes into the folder held in out and counts what could not be
// saved in failures, the exit status. As all the windows share that catalogue, the objects created
// for the first picture show in the later ones too.
QString out;
int failures = 0;

// Five rounds of events with a 40 ms wait each, about 200 ms in all, let timers and late repaints
// finish before the widget is drawn. A file that cannot be written is counted and the run goes on.
void shoot(QWidget* w, const char* name) {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    QTest::qWait(40);
  }
  if (!w->grab().save(out + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png")))
    ++failures;
}

// A query answers with a list or with a single object. The first of the list wins, and with an
// empty list the single object is returned, which is null if nothing was found. Callers cast the
// result, so the query must be one for their class.
bo::BusinessObject* one(const QString& ocl) {
  const auto e = bo::evaluateQuery(*catalogue::CatalogueMapper(), ocl);
  return e.objects.empty() ? e.object : e.objects.front();
}

// Adds one field to pattern p. parent is the field it is placed against and alignment says how;
// the first field has no parent.
TFieldDef* field(TDesignationPattern* p, int type, const QString& expression, const QString& prefix,
                 TFieldDef* parent, int alignment) {
  auto* f = catalogue::CatalogueSystem()->create<TFieldDef>();
  f->Set_FieldType(type);
  f->Set_Expression(expression);
  f->Set_Prefix(prefix);
  f->Set_Alignment(alignment);
  f->Set_designationPattern(p);
  if (parent) f->Set_basedOn(parent);
  return f;
}

// A technical-conditions document whose template draws the sortament, the
// typo-size and a fraction of the material over the document.
void giveTemplate(TSortamentMaterial* link) {
  auto* tu = catalogue::CatalogueSystem()->create<TGOST_TU>();
  tu->Set_Name(QStringLiteral("ТУ 14-1-3039"));
  // The document comes with its pattern already made. Deleting a field takes it off the list, so
  // the loop below deletes item 0 until the count reaches zero.
  TDesignationPattern* p = tu->Get_designationPattern();
  // The new pattern's own "no template" field goes first.
  while (p->Get_fieldDef().Count() > 0) p->Get_fieldDef().GetItem(0)->Delete();
  // Each field hangs on an earlier one: the size on the sortament, the line on the size, and both
  // parts of the fraction on the line, the material with 2 above it and the document with 3 below.
  // The expressions start from an instance.
  TFieldDef* sortament = field(p, 0, QStringLiteral("sortamentMaterial.sortament.name"), {}, nullptr, 0);
  TFieldDef* size = field(p, 0, QStringLiteral("typoSizeValue.itemValue"), QStringLiteral(" "), sortament, 1);
  TFieldDef* line = field(p, 4, {}, {}, size, 1);
  field(p, 0, QStringLiteral("sortamentMaterial.material.name"), {}, line, 2);
  field(p, 0, QStringLiteral("sortamentMaterial.gost_TU.name"), {}, line, 3);
  link->Set_gost_TU(tu);
}

// Searches depth first for a row of class cls or a descendant, leaving only the path to it
// expanded. Children are fetched before they are counted.
void expandTo(QTreeView* tree, const QString& cls) {
  auto* m = static_cast<boviews::TBoldTreeModel*>(tree->model());
  std::function<bool(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    m->fetch(parent);
    for (int r = 0; r < m->rowCount(parent); ++r) {
      const QModelIndex i = m->index(r, 0, parent);
      if (m->objectAt(i) &&
          m->objectAt(i)->classInfo().isA(*m->objectAt(i)->system().model().findClass(cls))) {
        tree->setCurrentIndex(i);
        return true;
      }
      tree->expand(i);
      if (walk(i)) return true;
      tree->collapse(i);
    }
    return false;
  };
  walk({});
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // A fixed style, so that the pictures do not depend on the desktop they are taken on.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  QDir().mkpath(out);
  // The translator is copied here under the file name the loader looks for. The folder is deleted
  // when main ends, after the catalogue, which is declared later and so goes first.
  QTemporaryDir translator;
  QFile::copy(STANDIN_TRANSLATOR, translator.path() + "/" + catalogue::kTranslatorFile);
  catalogue::LoadDesignationTranslator(translator.path());
  catalogue::TBoldDataModule dm;
  if (!catalogue::SystemOpened()) {
    std::fprintf(stderr, "the catalogue did not open\n");
    return 1;
  }
  // Called for its effect alone: the registry is there before the windows need it, and is freed
  // after the last of them is gone.
  core::GetConfigRegistry();
  core::ClearDeferredMessages();
  auto* link = catalogue::FindSortamentMaterial(
      static_cast<TMaterial*>(one(QStringLiteral("Material.allInstances->select(name='Сталь 45')"))),
      static_cast<TSortament*>(
          one(QStringLiteral("Sortament.allInstances->select(gost_Sort.name='ГОСТ 2590-2006')"))));
  giveTemplate(link);
  TSortamentEx* current = nullptr;
  int status = 0;
  for (auto* o : link->Get_sortamentEx()) {
    auto* e = static_cast<TSortamentEx*>(o);
    if (e->Get_typoSizeValue()->Get_ItemValue() == QLatin1String("20")) current = e;
  }
  // Three instances of one typo-size, one of each status.
  for (int k = 0; k < 2; ++k) {
    auto* e = catalogue::CatalogueSystem()->create<TSortamentEx>();
    e->Set_sortamentMaterial(link);
    e->Set_typoSizeValue(current->Get_typoSizeValue());
    // Gives status 1, then 2.
    e->Set_Status(++status);
  }
  mainwindow::TSelectionEntry entry;
  entry.Material = link->Get_material();
  entry.Sortament = link->Get_sortament();
  {
    mainwindow::TfrmTypoSizes panel;
    panel.resize(900, 330);
    panel.show();
    // Waits until the window is really on the screen. If that fails it is counted, but the picture
    // is still tried.
    if (!QTest::qWaitForWindowExposed(&panel)) ++failures;
    panel.SetSortamentMaterial(link);
    panel.ActionAbility->trigger();
    panel.LocateSortamentEx(current);
    shoot(&panel, "01-typosizes");
    panel.pcSortamentEx->setCurrentIndex(1);
    shoot(&panel, "02-typosizes-sizes");
    panel.pcSortamentEx->setCurrentIndex(0);
    panel.ActionLocator->trigger();
    panel.qvLocator->SetValue(QStringLiteral("2"));
    panel.ActionSearch->trigger();
    shoot(&panel, "03-typosizes-filter");
  }
  {
    mainwindow::TfrmMaterialSelect w;
    w.SetMode(0);
    w.Start(nullptr, {}, [](int, bo::BusinessObject*, int&) {});
    w.show();
    expandTo(w.tvTree, QStringLiteral("Material"));
    shoot(&w, "04-material-picker");
    w.hide();
  }
  for (auto kind : {mainwindow::TreePickerKind::Shape, mainwindow::TreePickerKind::Processing}) {
    mainwindow::TfrmTreeSelect w(kind);
    w.Start(nullptr, {}, {});
    w.show();
    expandTo(w.tvTree, kind == mainwindow::TreePickerKind::Shape ? QStringLiteral("Shape")
                                                                 : QStringLiteral("Processing"));
    shoot(&w, kind == mainwindow::TreePickerKind::Shape ? "05-shape-picker" : "06-processing-picker");
    w.hide();
  }
  {
    mainwindow::TfrmDocumSelect w;
    w.Start(nullptr, QStringLiteral("GOST_MAT"));
    w.show();
    w.edSearch->setText(QStringLiteral("ГОСТ 4"));
    shoot(&w, "07-document-picker");
    w.hide();
  }
  {
    mainwindow::TfrmSelectGroup w(0, false);
    w.show();
    w.tvTree->expandToDepth(0);
    w.tvTree->setCurrentIndex(w.tvTree->model()->index(0, 0));
    shoot(&w, "08-group-picker");
    w.hide();
  }
  {
    mainwindow::TfrmSelectSE w(link, mainwindow::KindMaterial, &entry, current);
    w.show();
    QApplication::processEvents();
    w.Panel()->LocateSortamentEx(current);
    shoot(&w, "09-instance-picker");
    w.hide();
  }
  core::FreeConfigRegistry();
  return failures;
}

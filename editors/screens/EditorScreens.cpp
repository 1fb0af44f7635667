// Writes the editors of this library, filled from the catalogue of the
// current settings, to PNG files: the processing, shape and group editors
// in each mode (the group's access tab too), the notes window and the
// designation view. Run by scripts/screenshots-editors. Checks only what is
// robust: no child outside its parent, no window below its minimum size.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "admin/AdminCommon.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/Categories.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "core/SharedServices.h"
#include "editors/designation/DesignationView.h"
#include "editors/group/GroupEditorDialog.h"
#include "editors/notes/ArticlesDialog.h"
#include "editors/processing/ProcessingEditorDialog.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/DesignationPattern.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/ui/Commands.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/MessageBox.h"

namespace {

int failures = 0;
QString out;

bo::BusinessObject* find(const QString& ocl) {
  return bo::evaluateQuery(*catalogue::CatalogueMapper(), ocl).objects.at(0);
}

void settle() {
  for (int i = 0; i < 8; ++i) {
    QApplication::processEvents();
    QTest::qWait(30);
  }
}

// Every visible child lies inside its parent.
void check(QWidget* w, const QString& name) {
  if (w->width() < w->minimumWidth() || w->height() < w->minimumHeight()) {
    std::fprintf(stderr, "%s: below its minimum size\n", qPrintable(name));
    ++failures;
  }
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (!c->isVisible() || c->isWindow() || !c->parentWidget()) continue;
    if (!c->parentWidget()->rect().contains(c->geometry())) {
      std::fprintf(stderr, "%s: %s lies outside %s\n", qPrintable(name), qPrintable(c->objectName()),
                   qPrintable(c->parentWidget()->objectName()));
      ++failures;
    }
  }
}

void shoot(QWidget& w, const QString& name) {
  w.show();
  if (!QTest::qWaitForWindowExposed(&w)) ++failures;
  settle();
  check(&w, name);
  if (!w.grab().save(out + QLatin1Char('/') + name + QStringLiteral(".png"))) ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  uikit::UseIconTheme();
  out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  QDir().mkpath(out);
  // No box may wait for an answer nobody gives.
  uikit::AnsweringUiService boxes;
  catalogue::TBoldDataModule dm;
  if (!catalogue::SystemOpened()) {
    std::fprintf(stderr, "the catalogue did not open\n");
    return 1;
  }
  core::GetConfigRegistry();
  core::ClearDeferredMessages();
  uikit::SetEditingMode(true);
  bo::ObjectSystem& s = *catalogue::CatalogueSystem();
  {
    using namespace editors;
    auto* processing =
        static_cast<TProcessing*>(find("Processing.allInstances->select(name='Горячекатаный')"));
    auto* standard = s.create<TGost_Proc>();
    standard->Set_Name("ГОСТ 7417-75");
    processing->Set_gost_PROC(standard);
    (void)processing->Get_Description();  // read on first use: read before it is set
    processing->Set_Description("Прокат, деформированный при температуре выше температуры рекристаллизации.");
    auto* shape = static_cast<TShape*>(find("Shape.allInstances->select(name='Круг')"));
    auto* steels = static_cast<TMaterialGroup*>(
        find("MaterialGroup.allInstances->select(name='Стали углеродистые качественные конструкционные')"));
    (void)steels->Get_Description();
    steels->Set_Description("Стали по ГОСТ 1050-2013.");
    auto* root = static_cast<TAdmCategoryGroup*>(
        bo::ocl::evaluate(s, nullptr, u"AdmCategoryGroup.allInstances->select(partOf=nil)->first").object);
    TAdmRole* role = admin::FindBuiltInRole(s);
    TAdmCategory* first = nullptr;
    for (const auto& [code, name] : {std::pair{3, "Конструкторские"}, std::pair{5, "Технологические"}}) {
      auto* c = s.create<TAdmCategory>();
      c->Set_Code(code);
      c->Set_Name(QString::fromUtf8(name));
      c->Set_partOf(root);
      role->Get_admCategory().Add(c);
      if (!first) first = c;
    }
    auto* steel20 = static_cast<TMaterial*>(find("Material.allInstances->select(name='Сталь 20')"));
    catalogue::ApplyCategory(steel20, first, 'A');

    for (int mode : {0, 1, 2}) {
      const QString m = QString::number(mode);
      {
        ProcessingEditorDialog d(std::make_unique<ProcessingEditorLogic>(mode, processing));
        d.fill();
        shoot(d, "processing-mode" + m);
        d.reject();
      }
      {
        ShapeEditorDialog d(std::make_unique<ShapeEditorLogic>(mode, shape));
        d.fill();
        shoot(d, "shape-mode" + m);
        d.reject();
      }
      {
        TAbsTreeNode* group = steels;
        if (mode == 0) {
          group = s.create<TMaterialGroup>();
          group->Set_partOf(steels);
          group->Set_Name("<Новая группа материалов>");
        }
        GroupEditorDialog d(std::make_unique<GroupEditorLogic>(mode, group));
        d.fill();
        shoot(d, "group-mode" + m);
        if (mode != 0) {
          d.pages()->setCurrentWidget(d.categoryPage());
          d.resize(620, 420);
          shoot(d, "group-mode" + m + "-access");
        }
        d.reject();
      }
    }
    {
      for (const auto& [theme, text] :
           {std::pair{"Закалка", "Закалка в воде с 820—840 °C, отпуск при 550—600 °C."},
            std::pair{"Сварка", "Сваривается без ограничений."}}) {
        auto* a = s.create<TArticle>();
        a->Set_Theme(QString::fromUtf8(theme));
        a->Set_Lines(QByteArray(text));
        a->Set_Status(0);
        a->Set_articleAbleObject(steel20);
      }
      ArticlesDialog d(steel20, false);
      d.show();
      QTest::qWait(200);
      shoot(d, "notes");
      d.reject();
      ArticlesDialog r(steel20, true);
      r.show();
      QTest::qWait(200);
      shoot(r, "notes-readonly");
      r.reject();
    }
    if (TSortamentEx* instance = cattest::addDesignationPattern(s, *catalogue::CatalogueMapper())) {
      TfrmViewSE v;
      v.SetSortamentEx(instance);
      v.fontSizeBox()->setCurrentIndex(ViewFontSizeIndex());
      shoot(v, "designation-14");
      v.fontSizeBox()->setCurrentIndex(9);
      v.italicBox()->setChecked(true);
      shoot(v, "designation-22-italic");
      v.reject();
    } else {
      ++failures;
    }
  }
  core::FreeConfigRegistry();
  for (const uikit::ShownBox& b : boxes.boxes()) std::fprintf(stderr, "box: %s\n", qPrintable(b.text));
  return failures;
}

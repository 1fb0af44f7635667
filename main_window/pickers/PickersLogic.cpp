#include "main_window/pickers/PickersLogic.h"

#include "main_window/window/MainWindowLogic.h"
#include "platform/objsys/ocl/OclText.h"

namespace mainwindow {

namespace {
boviews::TreeLevel level(const char* cls, const char* text, QStringList children = {}) {
  return {QString::fromLatin1(cls), QString::fromLatin1(text), std::move(children), {}};
}
}  // namespace

TreePickerSpec TreePicker(TreePickerKind kind) {
  TreePickerSpec s;
  switch (kind) {
    case TreePickerKind::Material:
      s.name = QStringLiteral("frmMaterialSelect");
      s.roots = QStringLiteral("materialGroup->select((partOf=nil) and visibleM)->orderby(name)");
      s.tree.levels = {
          level("MaterialGroup", "name",
                {QStringLiteral("parts->filterOnType(MaterialGroup)->select(visibleM)->orderby(name)"),
                 QStringLiteral("parts->filterOnType(Material)->select(visibleM)->orderby(name)")}),
          level("Material", "name")};
      break;
    case TreePickerKind::Shape:
      s.name = QStringLiteral("frmShapeSelect");
      s.roots = QStringLiteral("shapeGroup->select(partOf=nil)->orderby(displayName)");
      s.tree.levels = {level("ShapeGroup", "displayName",
                             {QStringLiteral("parts->FilterOnType(ShapeGroup)->orderby(displayName)"),
                              QStringLiteral("parts->FilterOnType(Shape)->orderby(displayName)")}),
                       level("Shape", "displayName")};
      break;
    case TreePickerKind::Processing:
      s.name = QStringLiteral("frmProcessingSelect");
      s.roots = QStringLiteral("processingGroup->select(partOf=nil)->orderby(displayName)");
      s.tree.levels = {level("ProcessingGroup", "displayName",
                             {QStringLiteral("parts->FilterOnType(ProcessingGroup)->orderby(displayName)"),
                              QStringLiteral("parts->FilterOnType(Processing)->orderby(displayName)")}),
                       level("Processing", "displayName")};
      break;
  }
  return s;
}

QString MaterialPickerCaption(int mode) {
  return mode == 1 ? QStringLiteral("Выбор материала или группы") : QStringLiteral("Выбор материала");
}

int MaterialPickerHelp(int mode) { return mode == 1 ? 40 : 39; }

bool PickerAllows(bo::BusinessObject* current, const TPickerCallback& canSelect) {
  if (!current) return false;
  if (!canSelect) return true;
  int result = 1;
  canSelect(PickerCanSelect, current, result);
  return result != 0;
}

bool PickerRunSelect(bo::BusinessObject* current, const TPickerCallback& notify) {
  if (!notify) return false;
  int result = 1;
  notify(PickerSelect, current, result);
  return result == 0;
}

void PickerNotify(const TPickerCallback& notify, int event, bo::BusinessObject* object) {
  if (!notify) return;
  int ignored = 1;
  notify(event, object, ignored);
}

std::optional<QString> DocumentClass(const QString& className) {
  // Only these names go into the list's text.
  const QString upper = className.trimmed().toUpper();
  for (const char* c : {"GOST_MAT", "GOST_SORT", "GOST_TU", "GOST_PROC"})
    if (upper == QLatin1String(c)) return upper;
  return std::nullopt;
}

QString DocumentListExpression(const QString& documentClass, bool searching) {
  if (searching)
    return QStringLiteral("%1.allInstances->select(name.regExpMatch(varSearch))->orderby(name)")
        .arg(documentClass);
  return QStringLiteral("%1.allInstances->orderby(name)").arg(documentClass);
}

QString DocumentSearchPattern(const QString& text) { return bo::ocl::escapeRegExp(text.trimmed()); }

int GroupTab(const QString& className) {
  const QString upper = className.toUpper();
  if (upper == QLatin1String("MATERIAL")) return 0;
  if (upper == QLatin1String("PROCESSING")) return 1;
  if (upper == QLatin1String("SHAPE")) return 2;
  return -1;
}

GroupTreeSpec GroupTree(int tab, bool allGroups) {
  static const char* classes[] = {"MaterialGroup", "ProcessingGroup", "ShapeGroup"};
  static const char* letters[] = {"M", "P", "S"};
  const QString cls = QString::fromLatin1(classes[tab]);
  const QString letter = QString::fromLatin1(letters[tab]);
  if (allGroups)
    return {QStringLiteral("%1.allInstances->select(partOf=nil)->orderby(name)").arg(cls),
            QStringLiteral("parts->FilterOnType(AbsTreeNode)->orderby(name)")};
  return {
      QStringLiteral("%1.allInstances->select((partOf=nil) and visible%2)->orderby(name)").arg(cls, letter),
      QStringLiteral("parts->FilterOnType(AbsTreeNode)->select(visible%1)->orderby(name)").arg(letter)};
}

}  // namespace mainwindow

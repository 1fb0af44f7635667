/*
 * Builds the picker windows' trees, texts and decisions without touching a widget. Tree and list
 * contents leave here as OCL expression strings for the caller to evaluate; the name, description
 * and link text helpers evaluate OCL themselves and turn a failure into an empty string. The
 * callback helpers share one convention: an int preset to 1 that the callback may overwrite, where
 * zero means "not allowed" to the can-select question and "close" to Select. Nothing is remembered
 * between calls.
 */
#include "main_window/pickers/PickersLogic.h"

#include <QCollator>
#include <algorithm>
#include <exception>

#include "catalogue/BoldDataModule.h"
#include "catalogue/LookUps.h"
#include "core/Trace.h"
#include "main_window/window/MainWindowLogic.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/ocl/OclText.h"

namespace mainwindow {

namespace {
// Both strings are read as Latin-1, so Cyrillic text passed here would come out garbled. Leaving
// out the children makes the level a leaf.
boviews::TreeLevel level(const char* cls, const char* text, QStringList children = {}) {
  return {QString::fromLatin1(cls), QString::fromLatin1(text), std::move(children), {}};
}
}  // namespace

// In each tree the group level names its own class first among the children, which gives the
// nesting, and the leaf class second. Only the material tree filters by visibleM, at the roots and
// in both child expressions. Shapes and processings keep help at 0.
TreePickerSpec TreePicker(TreePickerKind kind) {
  TreePickerSpec s;
  switch (kind) {
    case TreePickerKind::Material:
      s.name = QStringLiteral("frmMaterialSelect");
      s.caption = MaterialPickerCaption(0);
      s.help = MaterialPickerHelp(0);
      s.roots = QStringLiteral("materialGroup->select((partOf=nil) and visibleM)->orderby(name)");
      s.tree.levels = {
          level("MaterialGroup", "name",
                {QStringLiteral("parts->filterOnType(MaterialGroup)->select(visibleM)->orderby(name)"),
                 QStringLiteral("parts->filterOnType(Material)->select(visibleM)->orderby(name)")}),
          level("Material", "name")};
      break;
    case TreePickerKind::Shape:
      s.name = QStringLiteral("frmShapeSelect");
      s.caption = QStringLiteral("Выбор формы");
      s.roots = QStringLiteral("shapeGroup->select(partOf=nil)->orderby(displayName)");
      s.tree.levels = {level("ShapeGroup", "displayName",
                             {QStringLiteral("parts->FilterOnType(ShapeGroup)->orderby(displayName)"),
                              QStringLiteral("parts->FilterOnType(Shape)->orderby(displayName)")}),
                       level("Shape", "displayName")};
      break;
    case TreePickerKind::Processing:
      s.name = QStringLiteral("frmProcessingSelect");
      s.caption = QStringLiteral("Выбор обработки");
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

// Tests the mode just as MaterialPickerCaption does, so title and help stay in step: mode 1 gives
// 40, any other value 39.
int MaterialPickerHelp(int mode) { return mode == 1 ? 40 : 39; }

void PrefetchPickerTree(TreePickerKind kind, const catalogue::Session& session) {
  // Indexed by the enum's value, so the order must follow TreePickerKind: Shape is 1 and picks
  // "Shape".
  static const char* kinds[] = {"Material", "Shape", "Processing"};
  try {
    if (session.isOpen()) catalogue::FetchGroupTree(*session.system, QString::fromLatin1(kinds[int(kind)]));
  } catch (const std::exception& e) {
    // Only a speed-up: the tree reads each node as it opens.
    core::Trace(QStringLiteral("reading the group tree: ") + QString::fromUtf8(e.what()));
  }
}

bo::BusinessObject* PickerCloseObject(TreePickerKind kind, bo::BusinessObject* current) {
  return kind == TreePickerKind::Material ? nullptr : current;
}

// The class test comes first, so the callback is not asked about a group.
bool PickerLeafSelectable(bo::BusinessObject* object, const TPickerCallback& canSelect) {
  return IsOf(object, QStringLiteral("AbsTreeLeaf")) && PickerAllows(object, canSelect);
}

// Without a current object the answer is no and the callback is not called; without a callback any
// object is allowed.
bool PickerAllows(bo::BusinessObject* current, const TPickerCallback& canSelect) {
  if (!current) return false;
  if (!canSelect) return true;
  // Preset to yes: a callback that leaves the value alone allows the object.
  int result = 1;
  canSelect(PickerCanSelect, current, result);
  return result != 0;
}

// The picker stays open unless the callback sets the result to 0, so one that ignores the result,
// or a missing one, never closes it. The current object is passed on as it is, null included.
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
  // The comparison is on the trimmed upper-case form, so " gost_tu " yields "GOST_TU", while
  // "GOST" alone yields none.
  for (const char* c : {"GOST_MAT", "GOST_SORT", "GOST_TU", "GOST_PROC"})
    if (upper == QLatin1String(c)) return upper;
  return std::nullopt;
}

// The class name is put into the text as it stands, so it should come from DocumentClass. With
// searching set, the evaluating side must supply varSearch, filled with a pattern from
// DocumentSearchPattern.
QString DocumentListExpression(const QString& documentClass, bool searching) {
  if (searching)
    return QStringLiteral("%1.allInstances->select(name.regExpMatch(varSearch))->orderby(name)")
        .arg(documentClass);
  return QStringLiteral("%1.allInstances->orderby(name)").arg(documentClass);
}

// Entries must not be null, since DocumentName dereferences them. Documents whose name cannot be
// read have an empty name and come first.
void SortDocumentsByName(std::vector<bo::BusinessObject*>& documents) {
  QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // Compares runs of digits by value: "ТУ 9" comes before "ТУ 10", which plain text order would
  // reverse.
  collator.setNumericMode(true);
  std::vector<std::pair<QString, bo::BusinessObject*>> named;
  named.reserve(documents.size());
  // Names are read once here, so the comparisons below evaluate no OCL.
  for (bo::BusinessObject* d : documents) named.emplace_back(DocumentName(d), d);
  // Stable, so names that differ only in case keep the order they came in.
  std::stable_sort(named.begin(), named.end(),
                   [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
  for (size_t i = 0; i < named.size(); ++i) documents[i] = named[i].second;
}

QString DocumentSearchPattern(const QString& text) { return bo::ocl::escapeRegExp(text.trimmed()); }

// Needs a document, unlike DocumentDescription, which returns an empty text for null.
QString DocumentName(bo::BusinessObject* document) {
  try {
    return bo::ocl::evaluate(document->system(), document, u"name").value.toString();
  } catch (const std::exception&) {
    return {};  // a row that cannot be read shows empty
  }
}

QString DocumentDescription(bo::BusinessObject* document) {
  try {
    if (document) return bo::ocl::evaluate(document->system(), document, u"description").value.toString();
  } catch (const std::exception&) {
    // A description that cannot be read shows as none.
  }
  return {};
}

bo::BusinessObject* DocumentPreselect(bo::BusinessObject* given,
                                      const std::vector<bo::BusinessObject*>& documents) {
  // The given document wins even when it is not in the list.
  if (given) return given;
  return documents.empty() ? nullptr : documents.front();
}

InstancePickerTexts InstancePickerTextsOf(bo::BusinessObject* link) {
  // Each text has its own try, so an unreadable sortament still leaves the material's name shown.
  auto text = [link](const char16_t* ocl) {
    try {
      return link ? bo::ocl::evaluate(link->system(), link, ocl).value.toString() : QString();
    } catch (const std::exception&) {
      return QString();  // a name that cannot be read shows empty
    }
  };
  return {text(u"material.displayName"), text(u"sortament.displayName")};
}

// Spaces are not trimmed here, so " shape" gives -1. Check for -1 before calling GroupTree, which
// uses the number as an index.
int GroupTab(const QString& className) {
  const QString upper = className.toUpper();
  if (upper == QLatin1String("MATERIAL")) return 0;
  if (upper == QLatin1String("PROCESSING")) return 1;
  if (upper == QLatin1String("SHAPE")) return 2;
  return -1;
}

// The tab must be 0 to 2, as it indexes three parallel arrays kept in GroupTab's order. Tab 1
// without allGroups gives roots "ProcessingGroup.allInstances->select((partOf=nil) and
// visibleP)->orderby(name)" and children filtered by visibleP; allGroups drops both visibility
// filters.
GroupTreeSpec GroupTree(int tab, bool allGroups) {
  static const char* classes[] = {"MaterialGroup", "ProcessingGroup", "ShapeGroup"};
  static const char* captions[] = {"Материалы", "Обработки", "Формы"};
  static const char* letters[] = {"M", "P", "S"};
  const QString cls = QString::fromLatin1(classes[tab]);
  const QString caption = QString::fromUtf8(captions[tab]);
  const QString letter = QString::fromLatin1(letters[tab]);
  if (allGroups)
    return {QStringLiteral("%1.allInstances->select(partOf=nil)->orderby(name)").arg(cls),
            QStringLiteral("parts->FilterOnType(AbsTreeNode)->orderby(name)"), cls, caption};
  // The letter is %2 in the roots but %1 in the children, which do not name the class.
  return {
      QStringLiteral("%1.allInstances->select((partOf=nil) and visible%2)->orderby(name)").arg(cls, letter),
      QStringLiteral("parts->FilterOnType(AbsTreeNode)->select(visible%1)->orderby(name)").arg(letter), cls,
      caption};
}

}  // namespace mainwindow

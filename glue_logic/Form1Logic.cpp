/*
 * Keeps the list of glues for two chosen tree objects and works out which commands apply to it.
 * The pair, the edit mode and the two list switches are shared state; changing one of them ends in
 * rebuild, which asks the store again and selects the first row. Later commands act on that
 * selected row, and both edits write to the store and then rebuild. The trees have to be loaded
 * first, since the parent walk and the check of what may be a glue read the cached rows.
 */
#include "glue_logic/Form1Logic.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include "platform/ui/UiService.h"

namespace glue {

Form1Logic::Form1Logic(GlueStore& store) : store_(store) {}

const std::vector<TreeRow>& Form1Logic::loadTrees() {
  rows_ = store_.treeRows();
  partOf_.clear();
  materials_.clear();
  for (const TreeRow& r : rows_) {
    partOf_.insert(r.id, r.partOf);
    if (!r.isGroup) materials_.insert(r.id);
  }
  return rows_;
}

bool Form1Logic::canBeGlue(qint64 id) const { return materials_.contains(id); }

// Ignores case; when several rows share a name, the first in tree order wins.
std::optional<qint64> Form1Logic::rowNamed(const QString& name) const {
  for (const TreeRow& r : rows_)
    if (r.name.compare(name, Qt::CaseInsensitive) == 0) return r.id;
  return std::nullopt;
}

// With /opt/app/Materials the page is /opt/app/help/Quillet/index.html; an empty path falls back
// to this program's own folder.
QString Form1Logic::HelpPage(const QString& mainExeFileName) {
  const QString folder = mainExeFileName.isEmpty() ? QCoreApplication::applicationDirPath()
                                                   : QFileInfo(mainExeFileName).absolutePath();
  return folder + QStringLiteral("/help/Quillet/index.html");
}

// A negative id on either side means nothing is chosen there and leaves the list empty.
void Form1Logic::setPair(qint64 first, qint64 second) {
  first_ = first;
  second_ = second;
  rebuild();
}

void Form1Logic::setEditMode(bool on) {
  edit_ = on;
  rebuild();
}

QString Form1Logic::modeText() const { return QString::fromUtf8(edit_ ? kEditModeText : kReadModeText); }

void Form1Logic::setApplicabilityFilter(bool on) {
  filter_ = on;
  rebuild();
}

void Form1Logic::setInheritedGlues(bool on) {
  inherited_ = on;
  rebuild();
}

// The object, then its parent groups up to the root; answered root-most
// first. A loop in damaged data ends the walk.
std::vector<qint64> Form1Logic::chain(qint64 id) const {
  std::vector<qint64> out{id};
  QSet<qint64> seen{id};
  // The first parent comes from the loaded rows, the higher ones from the store, and -1 marks the
  // root. Material 7 in group 3 in group 1 collects 7, 3, 1 and is answered as 1, 3, 7. An id that
  // was not loaded gives a chain of itself alone.
  for (qint64 up = partOf_.value(id, -1); up != -1 && !seen.contains(up); up = store_.parentGroup(up)) {
    seen.insert(up);
    out.push_back(up);
  }
  std::reverse(out.begin(), out.end());
  return out;
}

void Form1Logic::search(qint64 first, qint64 second, int image) {
  const std::vector<Material> candidates = store_.gluesOf(first, second);
  // Overwritten by each search, so after a rebuild it speaks for the last pair searched, which is
  // the chosen pair itself.
  pairHasRows_ = !candidates.empty();
  for (const Material& c : candidates) {
    const std::optional<Assignment> assignment = store_.assignmentOf(first, second, c.id);
    const bool denied = assignment && assignment->denied;
    // The caption is the key that merges levels. It holds at least the space, so an empty caption
    // can only mean a row that was hidden.
    const QString caption =
        c.name + QLatin1Char(' ') + (c.gostMat != -1 ? store_.documentName(c.gostMat) : QString());
    const auto listed =
        std::find_if(items_.begin(), items_.end(), [&](const GlueItem& i) { return i.caption == caption; });
    if (listed != items_.end()) {
      // A denial below the level that listed the glue hides it.
      if (denied) listed->caption.clear();
      // The row from the higher level stays with its own assembly and image. Once its caption is
      // cleared it no longer matches, so a still lower level can list the glue again.
      continue;
    }
    // A denial with nothing listed above it adds no row, and the applicability filter leaves out
    // status 0.
    if (denied || (filter_ && c.status == 0)) continue;
    // An assembly of -1 marks a candidate without an assignment for this pair.
    items_.push_back({caption, c.id, assignment ? assignment->assembly : -1, image, c.status == 1});
  }
}

void Form1Logic::rebuild() {
  items_.clear();
  selected_.reset();
  pairHasRows_ = false;
  if (first_ < 0 || second_ < 0) return;
  if (!inherited_) {
    search(first_, second_, -1);
  } else {
    const std::vector<qint64> firsts = chain(first_);
    const std::vector<qint64> seconds = chain(second_);
    // Chains of 2 and 3 objects make 6 searches, from the two roots down to the chosen pair. This
    // order matters: denials must come after the rows they hide, and the chosen pair must come
    // last. Only that pair goes without the inherited image.
    for (const qint64 f : firsts)
      for (const qint64 s : seconds) search(f, s, f == first_ && s == second_ ? -1 : kImageInherited);
  }
  // Hidden rows are removed only now, after the last level has been searched.
  std::erase_if(items_, [](const GlueItem& i) { return i.caption.isEmpty(); });
  std::stable_sort(items_.begin(), items_.end(), [](const GlueItem& a, const GlueItem& b) {
    return QString::localeAwareCompare(a.caption, b.caption) < 0;
  });
  if (!items_.empty()) selected_ = 0;
}

// A row outside the list counts as no selection, so the methods that index items_ by it stay in
// range.
void Form1Logic::select(std::optional<int> row) {
  if (row && (*row < 0 || *row >= int(items_.size()))) row.reset();
  selected_ = row;
}

GlueCommands Form1Logic::commands(bool listFocused, bool gridFocused) const {
  const bool any = !items_.empty();
  GlueCommands c;
  c.add = edit_;
  // Looks at the pair's candidates, not at the visible rows, so the button stays enabled when the
  // filter or denials have emptied the list.
  c.deleteButton = edit_ && pairHasRows_;
  c.deleteItem = edit_ && any;
  c.details = any;
  c.detailsButton = any && listFocused;
  c.source = any;
  c.sourceMenu = any && listFocused;
  c.showButton = any;
  c.showMenu = any && edit_ && (listFocused || gridFocused);
  c.usedCluePopup = !filter_;
  return c;
}

void Form1Logic::assignGlue(qint64 glue, const QString& name) {
  if (first_ < 0 || second_ < 0 || !canBeGlue(glue)) return;
  lastGlueName_ = name;
  const bool listed =
      std::any_of(items_.begin(), items_.end(), [&](const GlueItem& i) { return i.glue == glue; });
  const std::optional<Assignment> assignment = store_.assignmentOf(first_, second_, glue);
  // An own assignment the applicability filter hides is there all the same:
  // a second one would double the joint.
  const auto taken = [] {
    uikit::uiService().messageBox(QString::fromUtf8(kTitle), QStringLiteral("Такой клей уже задан."),
                                  uikit::BoxOk | uikit::BoxIconInformation);
  };
  // Only a denial gets past this check. It is then deleted, which lets the glue show again without
  // writing a new assembly.
  if (listed || (assignment && !assignment->denied)) return taken();
  // The store looks again inside its write: another editor may have given
  // the pair this glue since.
  if (assignment)
    store_.deleteAssembly(assignment->assembly);
  else if (store_.writeAssembly(first_, second_, glue, false) == 0)
    taken();
  rebuild();
}

bool Form1Logic::removeSelected() {
  if (!selected_) return false;
  if (uikit::uiService().messageBox(QStringLiteral("Подтвердите удаление."), QStringLiteral("Удалить?"),
                                    uikit::BoxYesNo | uikit::BoxIconQuestion) != uikit::AnswerYes)
    return false;
  const qint64 glue = items_[size_t(*selected_)].glue;
  // An assembly the pair owns is deleted. Otherwise the glue comes from elsewhere, such as a
  // parent group, so a denial is written for this pair alone and the other pairs keep the glue.
  if (const std::optional<qint64> own = store_.ownAssembly(first_, second_, glue))
    store_.deleteAssembly(*own);
  else
    store_.writeAssembly(first_, second_, glue, true);
  rebuild();
  return true;
}

std::optional<qint64> Form1Logic::detailsGlue() const {
  if (!selected_) {
    uikit::uiService().messageBox(QString::fromUtf8(kTitle), QStringLiteral("Не выбран клей."),
                                  uikit::BoxOk | uikit::BoxIconInformation);
    return std::nullopt;
  }
  return items_[size_t(*selected_)].glue;
}

QStringList Form1Logic::sourceOfSelected() const {
  if (!selected_) return {};
  const GlueItem& i = items_[size_t(*selected_)];
  return store_.memberNames(i.assembly, i.glue);
}

QString Form1Logic::referenceOfSelected() const {
  if (!selected_) return {};
  return QStringLiteral("0^MATERIAL:%1").arg(store_.objectIdOf(items_[size_t(*selected_)].glue));
}

// Gives 0 without a selection and may give -1 for a row without an assignment; loadProperties
// answers both with no rows.
qint64 Form1Logic::selectedAssembly() const {
  if (!selected_ || *selected_ < 0 || *selected_ >= int(items_.size())) return 0;
  return items_[*selected_].assembly;
}

// The returned reference is to the member, so the next call replaces what an earlier caller still
// holds.
const std::vector<GridRow>& Form1Logic::loadProperties(qint64 assembly) {
  properties_.clear();
  if (assembly > 0) properties_ = JointGridRows(store_, units_, assembly);
  return properties_;
}

}  // namespace glue

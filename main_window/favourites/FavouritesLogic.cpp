/*
 * Keeps the tree of favourites: folders, and references to catalogue objects stored as text.
 * LoadOnce reads it from the configuration and makes sure something is selected; the editing
 * methods change it, keep siblings sorted and set changed_; SaveIfModified writes it back. Nodes
 * are owned by their parent's child list or by the tree's top level, and the selection is held in
 * plain pointers, so removal must clear these first. A stored tree that could not be fully read is
 * copied aside before it is overwritten.
 */
#include "main_window/favourites/FavouritesLogic.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <sstream>

#include "catalogue/ClipBoard.h"
#include "catalogue/Designation.h"
#include "catalogue/Session.h"
#include "core/BORegistry.h"
#include "core/BOXMLUtils.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/SafeFile.h"

namespace mainwindow {

using catalogue::TSavedObject;

namespace {

const QString kTreeView = QStringLiteral("treeview");

// The reference text to store: a reference read but not resolved to its
// end keeps the text it was read from, so nothing of it is lost.
// The objects a reference text names.
qsizetype elementsOf(const QString& text) {
  // Each separator counts as one object: a text with two ";" and one "^" names three.
  return text.count(QLatin1Char(';')) + text.count(QLatin1Char('^'));
}

QString storedLocation(const TSavedObject& s) {
  // If the text names three objects but two were found, 2 != 3 and the original text is kept. With
  // equal numbers the reference is written afresh.
  if (!s.Reference.isEmpty() && qsizetype(s.Objects.size()) != elementsOf(s.Reference)) return s.Reference;
  return s.GetReference();
}

// A folder stores its name and a reference its location. A reference's caption is not stored; it
// is worked out again on loading.
void writeNodes(pugi::xml_node parent, const std::vector<std::unique_ptr<FavouriteNode>>& nodes) {
  for (const auto& n : nodes) {
    pugi::xml_node e = core::AddChildElement(parent, QStringLiteral("node"));
    if (n->isFolder())
      core::SetAttribute(e, QStringLiteral("name"), n->caption);
    else
      core::SetAttribute(e, QStringLiteral("location"), storedLocation(n->saved));
    writeNodes(e, n->children);
  }
}

// Returns false if anything at this level or below was skipped, yet goes on reading, so one bad
// node does not cost its siblings.
bool readNodes(pugi::xml_node element, FavouriteNode* parent,
               std::vector<std::unique_ptr<FavouriteNode>>& into, bo::ObjectSystem& system) {
  bool ok = true;
  for (pugi::xml_node e = element.first_child(); e; e = e.next_sibling()) {
    if (e.type() != pugi::node_element || QString::fromUtf8(e.name()) != QLatin1String("node")) {
      ok = false;
      continue;
    }
    const QString location = core::GetAttribute(e, QStringLiteral("location"));
    std::unique_ptr<FavouriteNode> node;
    if (!location.isEmpty()) {
      try {
        node = std::make_unique<FavouriteNode>(TSavedObject::CreateFromText(system, location));
        node->caption = node->saved.GetCaption();
      } catch (...) {
        // A bad node is skipped; the caller keeps the stored text aside.
        ok = false;
        continue;
      }
    } else {
      // An element without a location is taken as a folder, even if its name is empty.
      node = std::make_unique<FavouriteNode>(TSavedObject::CreateFolder(0));
      node->caption = core::GetAttribute(e, QStringLiteral("name"));
    }
    node->parent = parent;
    // The recursive call stands before "&& ok" on purpose: the other way round, an earlier failure
    // would skip reading this node's children.
    ok = readNodes(e, node.get(), node->children, system) && ok;
    // Moving the pointer does not move the node, so the parent pointers its children hold stay
    // valid.
    into.push_back(std::move(node));
  }
  return ok;
}

// Lists a parent before its children. The pointers are a snapshot and dangle once a node is
// removed.
void collect(const std::vector<std::unique_ptr<FavouriteNode>>& nodes, std::vector<FavouriteNode*>& out) {
  for (const auto& n : nodes) {
    out.push_back(n.get());
    collect(n->children, out);
  }
}

// A node counts as inside itself, which MoveNode and removeNode rely on.
bool inside(const FavouriteNode* node, const FavouriteNode* ancestor) {
  for (const FavouriteNode* p = node; p; p = p->parent)
    if (p == ancestor) return true;
  return false;
}

// The nodes of a selection without those inside another selected node.
std::vector<FavouriteNode*> outermost(const std::vector<FavouriteNode*>& nodes) {
  // For a folder F, an object A within it and an object B elsewhere, the result is F and B. Nulls
  // and repeats are dropped. Removing F destroys A, so a caller that also removed A would use a
  // deleted node.
  std::vector<FavouriteNode*> out;
  for (FavouriteNode* n : nodes) {
    if (!n) continue;
    const bool covered = std::any_of(nodes.begin(), nodes.end(), [n](FavouriteNode* other) {
      return other != n && other && inside(n, other);
    });
    if (!covered && std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  }
  return out;
}

void sortAll(std::vector<std::unique_ptr<FavouriteNode>>& nodes) {
  SortChildren(nodes);
  for (auto& n : nodes) sortAll(n->children);
}

}  // namespace

std::vector<FavouriteNode*> FavouriteTree::all() const {
  std::vector<FavouriteNode*> out;
  collect(nodes, out);
  return out;
}

void SortChildren(std::vector<std::unique_ptr<FavouriteNode>>& children) {
  // Folders come first, then captions by character code, so "Z" stands before "a". Equal captions
  // keep their order. Only the owning pointers move; pointers to nodes stay valid.
  std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
    if (a->isFolder() != b->isFolder()) return a->isFolder();
    return a->caption < b->caption;  // character codes
  });
}

QString TreeToXml(const FavouriteTree& tree) {
  pugi::xml_document doc;
  writeNodes(doc.append_child("root"), tree.nodes);
  std::ostringstream out;
  // Raw format adds no indents or line breaks, which suits a single registry string.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return QString::fromStdString(out.str());
}

void SaveTreeToConfig(core::TBORegistry& registry, const QString& key, const FavouriteTree& tree) {
  // Whatever else is stored under this key is dropped too.
  registry.DeleteKey(key);
  registry.OpenKey(key, true);
  registry.WriteString(kTreeView, TreeToXml(tree));
  registry.SaveToFile();
}

bool LoadTreeFromConfig(core::TBORegistry& registry, const QString& key, FavouriteTree& tree,
                        bo::ObjectSystem& system, QString* storedText) {
  tree.clear();
  registry.OpenKey(key, true);
  // A missing or blank value is a valid empty tree and not damage.
  if (!registry.ValueExists(kTreeView)) return true;
  const QString text = registry.ReadString(kTreeView, false, {});
  // Handed over before parsing, so the caller still has the text when parsing fails.
  if (storedText) *storedText = text;
  if (text.trimmed().isEmpty()) return true;
  pugi::xml_document doc;
  const std::string utf8 = text.toStdString();
  if (doc.load_string(utf8.c_str()).status != pugi::status_ok) return false;
  const pugi::xml_node root = doc.document_element();
  if (QString::fromUtf8(root.name()) != QLatin1String("root")) return false;
  // On false the tree may still hold the nodes that could be read.
  return readNodes(root, nullptr, tree.nodes, system);
}

FavouritesLogic::FavouritesLogic(const catalogue::WindowContext& context, core::TBORegistry& registry,
                                 bo::ObjectSystem& system, Use use)
    : context_(context), registry_(registry), system_(system), use_(use) {}

void FavouritesLogic::LoadOnce() {
  if (loaded_) return;
  // Remembers an incomplete read, so that SaveIfModified does not replace the stored text before a
  // copy exists.
  damaged_ = !LoadTreeFromConfig(registry_, kFavouritesKey, tree_, system_, &storedText_);
  for (FavouriteNode* n : tree_.all()) {
    // What remains are references whose object was not found. For the two classification classes
    // Available is cleared, which stops RefreshNodes from removing the node or changing its
    // caption.
    if (n->isFolder() || n->saved.GetObject()) continue;
    const bo::ClassInfo* cls = n->saved.ObjectClass;
    if (cls == &TClassificationNode::staticClassInfo()) {
      n->caption = QStringLiteral("[Группа классификации недоступна]");
      n->saved.Available = false;
    } else if (cls == &TClassificationLeaf::staticClassInfo()) {
      n->caption = QStringLiteral("[Объект классификации недоступен]");
      n->saved.Available = false;
    }
  }
  // Must be set before the next call, because EnsureRootFolder does nothing while it is false.
  loaded_ = true;
  EnsureRootFolder();
}

void FavouritesLogic::EnsureRootFolder() {
  if (!loaded_) return;
  // The default folder does not set changed_, so opening an empty tree alone causes no save.
  if (tree_.nodes.empty()) {
    auto folder = std::make_unique<FavouriteNode>(TSavedObject::CreateFolder(0));
    folder->caption = kNewFavouritesFolder;
    Select(insertNode(nullptr, std::move(folder)));
  } else if (!current_) {
    Select(tree_.nodes.front().get());
  }
  SortChildren(tree_.nodes);
}

// Takes ownership and returns a pointer that stays valid through sorting. A null folder means the
// top level. Setting changed_ is left to the callers.
FavouriteNode* FavouritesLogic::insertNode(FavouriteNode* folder, std::unique_ptr<FavouriteNode> node) {
  node->parent = folder;
  FavouriteNode* raw = node.get();
  auto& children = tree_.childrenOf(folder);
  children.push_back(std::move(node));
  SortChildren(children);
  return raw;
}

// True means the reference may be added. Only the folder's direct children are compared, by object
// identity; a reference whose object was not found cannot be compared and passes without a
// question.
bool FavouritesLogic::ConfirmNotDuplicate(FavouriteNode* folder, const TSavedObject& reference) const {
  bo::BusinessObject* object = reference.GetObject();
  if (!object) return true;
  for (const auto& child : const_cast<FavouriteTree&>(tree_).childrenOf(folder))
    if (!child->isFolder() && child->saved.GetObject() == object)
      return core::AskWarningYesNo(core::FixLineBreaks(
          QStringLiteral("Внимание !||Объект уже включен в данный раздел||Дублировать ?")));
  return true;
}

FavouriteNode* FavouritesLogic::InsertReference(FavouriteNode* folder, const TSavedObject& reference) {
  auto node = std::make_unique<FavouriteNode>(reference);
  node->caption = reference.GetCaption();
  FavouriteNode* raw = insertNode(folder, std::move(node));
  Select(raw);
  return raw;
}

FavouriteNode* FavouritesLogic::AddReference(const TSavedObject& reference) {
  LoadOnce();
  // The selection may have been cleared by a removal since loading, so a target folder is settled
  // again here.
  EnsureRootFolder();
  if (!ConfirmNotDuplicate(currentFolder_, reference)) return nullptr;
  FavouriteNode* node = InsertReference(currentFolder_, reference);
  changed_ = true;
  return node;
}

FavouriteNode* FavouritesLogic::AddReferenceText(const QString& text) {
  return AddReference(TSavedObject::CreateFromText(system_, text));
}

void FavouritesLogic::RefreshNodes() {
  // Nodes to remove are collected first, since removing them inside the loop would leave dangling
  // pointers in the list being walked.
  std::vector<FavouriteNode*> doomed;
  for (FavouriteNode* n : tree_.all()) {
    if (n->isFolder()) continue;
    try {
      // Read again from its text: an object deleted since is found no more.
      const bool available = n->saved.Available;
      // The text must be taken before the reference is replaced. If reading it throws, the
      // assignment does not happen and the old reference survives.
      const QString text = storedLocation(n->saved);
      n->saved = TSavedObject::CreateFromText(system_, text);
      // Carries over the mark set by LoadOnce, which a newly read reference would lose.
      n->saved.Available = available;
      bo::BusinessObject* object = n->saved.GetObject();
      // A path read only part of the way: its last object (a deleted
      // instance under its sortament) is gone, not the one found above it.
      if (object && qsizetype(n->saved.Objects.size()) < elementsOf(text)) object = nullptr;
      QString caption;
      if (auto* instance = dynamic_cast<TSortamentEx*>(object))
        caption = catalogue::GetSortamentExDesignation(instance);
      else if (object)
        caption = n->saved.GetCaption();
      else if (n->saved.Kind >= 0 && n->saved.Available)
        doomed.push_back(n);
      // This exact caption is also the mark by which Commands recognises a hidden object.
      if (auto* guarded = dynamic_cast<TCategoryObject*>(object); guarded && !guarded->Get_VisibleFlat()) {
        caption = kObjectUnavailable;
        n->saved.CaptionText = caption;
      }
      if (n->saved.Available && object) n->caption = caption;
    } catch (...) {
      // A node that cannot be read now (a lost connection) stays as it is.
    }
  }
  // If one doomed node lies within another, only the outer one is removed, as that destroys both.
  for (FavouriteNode* n : outermost(doomed)) removeNode(n);
  // Kept without them, so they do not come back at the next start.
  if (!doomed.empty()) changed_ = true;
  // Captions may have changed, so the order is restored at every level.
  sortAll(tree_.nodes);
}

void FavouritesLogic::keepStoredText() {
  // Needed only after an incomplete read; the text is then put beside the configuration file, or
  // in the current directory if the registry has no file name.
  if (!damaged_ || storedText_.isEmpty()) return;
  const QString folder =
      registry_.FileName().isEmpty() ? QDir::currentPath() : QFileInfo(registry_.FileName()).absolutePath();
  const QString path = QDir(folder).filePath(QStringLiteral("favourites.xml"));
  // A non-empty result means the write failed; damaged_ then stays set and blocks saving.
  if (!veltrano::writeFileAtomically(path, storedText_.toUtf8()).isEmpty()) return;
  keptCopy_ = veltrano::keepDamagedFile(path);
  if (!keptCopy_.isEmpty()) damaged_ = false;
}

void FavouritesLogic::SaveIfModified() {
  // The picker does not write the tree, even if its own copy has changed.
  if (!changed_ || use_ == Use::Picker) return;
  keepStoredText();
  // Never write over a stored tree that could not be read and was not kept.
  if (damaged_) return;
  changed_ = false;
  SaveTreeToConfig(registry_, kFavouritesKey, tree_);
}

FavouriteNode* FavouritesLogic::FindInstanceNode(bo::BusinessObject* instance) const {
  for (FavouriteNode* n : tree_.all())
    if (!n->isFolder() && instance && n->saved.GetObject() == instance) return n;
  return nullptr;
}

// Keeps both pointers in step: a folder is its own current folder, while a reference gives its
// parent, which is null at the top level.
void FavouritesLogic::Select(FavouriteNode* node) {
  current_ = node;
  currentFolder_ = node ? (node->isFolder() ? node : node->parent) : nullptr;
}

FavouriteNode* FavouritesLogic::NewFolder(const QString& name, bool root) {
  auto folder = std::make_unique<FavouriteNode>(TSavedObject::CreateFolder(0));
  folder->caption = name;
  // Without the root flag the folder goes into the selected folder, or beside the selected
  // reference. With nothing selected it goes to the top level.
  FavouriteNode* raw = insertNode(root ? nullptr : DropFolder(current_), std::move(folder));
  Select(raw);
  changed_ = true;
  return raw;
}

void FavouritesLogic::RenameFolder(FavouriteNode* folder, const QString& name, bool root) {
  if (!folder || !folder->isFolder()) return;
  folder->caption = name;
  if (root) {
    // detach finds the node through its parent pointer, so that pointer may be cleared only
    // afterwards.
    auto node = detach(folder);
    tree_.nodes.push_back(std::move(node));
    folder->parent = nullptr;
  }
  SortChildren(tree_.childrenOf(folder->parent));
  Select(folder);
  changed_ = true;
}

// Counts whole subtrees, each node once: a folder with two objects gives one folder and two
// objects, even if one of the objects is selected as well.
void FavouritesLogic::CountSelection(const std::vector<FavouriteNode*>& nodes, int& folders, int& objects) {
  folders = objects = 0;
  std::function<void(const FavouriteNode*)> count = [&](const FavouriteNode* n) {
    if (n->isFolder())
      ++folders;
    else
      ++objects;
    for (const auto& c : n->children) count(c.get());
  };
  for (FavouriteNode* n : outermost(nodes)) count(n);
}

bool FavouritesLogic::Exclude(const std::vector<FavouriteNode*>& nodes) {
  const auto chosen = outermost(nodes);
  if (chosen.empty()) return false;
  int folders = 0, objects = 0;
  CountSelection(chosen, folders, objects);
  // The counts are shown when either exceeds 1. A folder with two objects gives 1 and 2 and so the
  // long question; a single object gives 0 and 1 and so the short one.
  const QString question =
      folders > 1 || objects > 1
          ? core::FormatMsg(
                QStringLiteral("Внимание !||||Из избранного будут исключены:||групп (%d), объектов "
                               "(%d)||||Исключить ?"),
                {QString::number(folders), QString::number(objects)})
          : QStringLiteral("Исключить объект из избранного ?");
  if (!core::AskWarningYesNo(core::FixLineBreaks(question))) return false;
  for (FavouriteNode* n : chosen) removeNode(n);
  changed_ = true;
  return true;
}

// The node must be in the tree under its parent, as the search result is used without a test. The
// caller receives ownership and the parent pointer is left unchanged.
std::unique_ptr<FavouriteNode> FavouritesLogic::detach(FavouriteNode* node) {
  auto& siblings = tree_.childrenOf(node->parent);
  const auto it =
      std::find_if(siblings.begin(), siblings.end(), [node](const auto& p) { return p.get() == node; });
  std::unique_ptr<FavouriteNode> owned = std::move(*it);
  siblings.erase(it);
  return owned;
}

void FavouritesLogic::removeNode(FavouriteNode* node) {
  // Cleared before the node is destroyed, also when the selection lies deeper within it.
  if (current_ && inside(current_, node)) current_ = nullptr;
  if (currentFolder_ && inside(currentFolder_, node)) currentFolder_ = nullptr;
  // The returned owner is discarded at once, which deletes the node with its whole subtree.
  detach(node);
}

// Dropping on a reference means its folder; null stands for the top level.
FavouriteNode* FavouritesLogic::DropFolder(FavouriteNode* target) {
  if (!target) return nullptr;
  return target->isFolder() ? target : target->parent;
}

bool FavouritesLogic::MoveNode(FavouriteNode* node, FavouriteNode* target) {
  if (!node) return false;
  FavouriteNode* folder = DropFolder(target);
  // Otherwise the node would end up owned by its own subtree and be cut off from the tree.
  if (folder && inside(folder, node)) return false;  // not into itself
  auto owned = detach(node);
  owned->parent = folder;
  auto& children = tree_.childrenOf(folder);
  children.push_back(std::move(owned));
  SortChildren(children);
  changed_ = true;
  return true;
}

// Works like AddReference, except that the folder comes from the drop target and not from the
// selection. Null means the user declined a duplicate.
FavouriteNode* FavouritesLogic::DropReference(const QString& text, FavouriteNode* target) {
  const TSavedObject reference = TSavedObject::CreateFromText(system_, text);
  FavouriteNode* folder = DropFolder(target);
  if (!ConfirmNotDuplicate(folder, reference)) return nullptr;
  FavouriteNode* node = InsertReference(folder, reference);
  changed_ = true;
  return node;
}

FavouritesLogic::CommandStates FavouritesLogic::Commands(bool offeringSelection, bool editingMode) const {
  CommandStates s;
  const bool picker = use_ == Use::Picker;
  const bool reference = current_ && !current_->isFolder();
  bo::BusinessObject* object = reference ? current_->saved.GetObject() : nullptr;
  const bool hidden = reference && current_->caption == kObjectUnavailable;
  // A reference marked unavailable is not shown but can still be excluded; a hidden one allows
  // neither.
  const bool shown = reference && current_->saved.Available && !hidden;
  s.selectVisible = picker || offeringSelection;
  // An empty list of classes lets an object of any class be selected, but the reference must have
  // led to an object.
  const QStringList& selectable = context_.selectableClasses();
  s.select =
      s.selectVisible && object && (selectable.isEmpty() || selectable.contains(object->classInfo().name));
  s.locate = shown && !picker;
  s.inform = shown;
  s.newGroup = !picker;
  s.rename = current_ && current_->isFolder() && !picker;
  s.exclude = reference && !hidden && !picker;
  s.copy = reference && !hidden && dynamic_cast<TSortamentEx*>(object) && editingMode && !picker;
  s.clipBoard = context_.clipBoard().Count() > 0;
  return s;
}

// Empty for a folder or when nothing is selected.
QString FavouritesLogic::PickedReference() const {
  if (!current_ || current_->isFolder()) return {};
  return current_->saved.GetReference();
}

// Needs a selected node; call it only while Commands reports copy as enabled, which also
// guarantees an instance.
void FavouritesLogic::CopyCurrent() const { context_.clipBoard().Add(current_->saved.GetObject()); }

bool FavouritesLogic::FolderNameOk(const QString& name) {
  // Spaces at the ends are not counted: "   " has length 0 and is refused, while 255 characters
  // pass and 256 do not. The name itself is not trimmed here.
  const qsizetype n = name.trimmed().size();
  return n >= 1 && n <= 255;
}

}  // namespace mainwindow

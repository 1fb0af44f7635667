#pragma once
// The favourites: the user's tree of folders holding references to
// catalogue objects, kept in the settings store under "\selected" as the
// XML text of the tree (value "treeview").
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "catalogue/SavedObject.h"

namespace bo {
class ObjectSystem;
}
namespace catalogue {
class WindowContext;
}
namespace core {
class TBORegistry;
}

namespace mainwindow {

inline const QString kFavouritesKey = QStringLiteral("\\selected");
inline const QString kNewFavouritesFolder = QStringLiteral("<Новая группа избранного>");
inline const QString kObjectUnavailable = QStringLiteral("[Объект недоступен]");

struct FavouriteNode {
  explicit FavouriteNode(catalogue::TSavedObject s) : saved(std::move(s)) {}
  catalogue::TSavedObject saved;
  QString caption;
  FavouriteNode* parent = nullptr;  // null: top level
  std::vector<std::unique_ptr<FavouriteNode>> children;

  bool isFolder() const { return saved.FolderIndex >= 0; }
  bool isTopLevel() const { return parent == nullptr; }
};

// The top level of the tree: a holder of nodes, shown as no node.
struct FavouriteTree {
  std::vector<std::unique_ptr<FavouriteNode>> nodes;
  std::vector<std::unique_ptr<FavouriteNode>>& childrenOf(FavouriteNode* folder) {
    return folder ? folder->children : nodes;
  }
  void clear() { nodes.clear(); }
  // Every node, parents before children, in tree order.
  std::vector<FavouriteNode*> all() const;
};

// The XML text of the tree: "root" with nested "node" elements, "name" on
// a folder, "location" on a reference.
QString TreeToXml(const FavouriteTree& tree);
// Replaces the key by the tree's text and saves the settings file.
void SaveTreeToConfig(core::TBORegistry& registry, const QString& key, const FavouriteTree& tree);
// Rebuilds the tree from the key's text. A node that cannot be read is
// skipped and the rest is read. Answers false when the text was there but
// not all of it could be read (not XML, no "root", a bad node).
bool LoadTreeFromConfig(core::TBORegistry& registry, const QString& key, FavouriteTree& tree,
                        bo::ObjectSystem& system, QString* storedText = nullptr);
// Sorts a folder's children: folders first, then by caption, by character codes.
void SortChildren(std::vector<std::unique_ptr<FavouriteNode>>& children);

class FavouritesLogic {
 public:
  enum class Use { Beside, Modal, Picker };
  // The tree is kept in `registry`; the clipboard and the classes a client
  // takes are the context's.
  FavouritesLogic(const catalogue::WindowContext& context, core::TBORegistry& registry,
                  bo::ObjectSystem& system, Use use = Use::Beside);

  const catalogue::WindowContext& context() const { return context_; }

  FavouriteTree& Tree() { return tree_; }
  Use use() const { return use_; }
  bool Changed() const { return changed_; }
  // Where the damaged stored text was kept, once it was.
  const QString& KeptCopy() const { return keptCopy_; }

  void LoadOnce();
  void EnsureRootFolder();
  // Adds under the current folder (the top level when there is none),
  // asking before a duplicate. The new node, or null when refused.
  FavouriteNode* AddReference(const catalogue::TSavedObject& reference);
  FavouriteNode* AddReferenceText(const QString& text);
  bool ConfirmNotDuplicate(FavouriteNode* folder, const catalogue::TSavedObject& reference) const;
  FavouriteNode* InsertReference(FavouriteNode* folder, const catalogue::TSavedObject& reference);
  void RefreshNodes();
  void SaveIfModified();
  FavouriteNode* FindInstanceNode(bo::BusinessObject* instance) const;

  // Selection: the current node decides the current folder.
  void Select(FavouriteNode* node);
  FavouriteNode* Current() const { return current_; }
  FavouriteNode* CurrentFolder() const { return currentFolder_; }

  // Folder commands; `root` puts the folder at the top level.
  FavouriteNode* NewFolder(const QString& name, bool root);
  void RenameFolder(FavouriteNode* folder, const QString& name, bool root);
  // Folders and references a selection removes, counted as the command asks.
  static void CountSelection(const std::vector<FavouriteNode*>& nodes, int& folders, int& objects);
  // Asks and removes; false when the user said No.
  bool Exclude(const std::vector<FavouriteNode*>& nodes);
  // Drops `node` on `target`: to the end of the target folder (a reference's
  // parent folder; the top level for a top-level reference).
  bool MoveNode(FavouriteNode* node, FavouriteNode* target);
  // The folder a drop on `target` goes to (null: top level).
  static FavouriteNode* DropFolder(FavouriteNode* target);
  // Adds a reference text dropped on `target`.
  FavouriteNode* DropReference(const QString& text, FavouriteNode* target);

  struct CommandStates {
    bool select = false, selectVisible = false;
    bool locate = false, inform = false, newGroup = false, rename = false, exclude = false, copy = false;
    bool clipBoard = false;  // the clipboard holds something to show
  };
  // `offeringSelection`: the main window offers its selection to a client.
  CommandStates Commands(bool offeringSelection, bool editingMode) const;
  // The picker's result: the current node's reference text.
  QString PickedReference() const;
  // "Копировать ": the current reference's object onto the clipboard.
  void CopyCurrent() const;
  // A folder's name: 1 to 255 characters once trimmed.
  static bool FolderNameOk(const QString& name);

 private:
  FavouriteNode* insertNode(FavouriteNode* folder, std::unique_ptr<FavouriteNode> node);
  void removeNode(FavouriteNode* node);
  std::unique_ptr<FavouriteNode> detach(FavouriteNode* node);
  void keepStoredText();

  const catalogue::WindowContext& context_;
  core::TBORegistry& registry_;
  bo::ObjectSystem& system_;
  Use use_;
  FavouriteTree tree_;
  bool loaded_ = false;
  bool changed_ = false;
  bool damaged_ = false;
  QString storedText_;
  QString keptCopy_;
  FavouriteNode* current_ = nullptr;
  FavouriteNode* currentFolder_ = nullptr;
};

}  // namespace mainwindow

#pragma once
// The rules of the category manager "Категории объектов" without widgets:
// which commands are live for the selection, the tree's levels and the
// object lists, creating, editing, deleting, moving category groups and
// categories, removing objects from a category, the type filter, and the
// one transaction the window runs in.
#include <QString>
#include <functional>
#include <vector>

#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "platform/objsys/views/BoldTreeModel.h"

namespace bo {
class BusinessObject;
}
class TAdmCategory;
class TAdmCategoryGroup;
class TAdmElement;
class TCategoryObject;
namespace catalogue {
class TMyCategoryClass;
}

namespace admin {

class CategoryAllLogic {
 public:
  // Edits one category or group in a mode (0 new, 1 change, 2 view); true on OK.
  using ElementEditor = std::function<bool(TAdmElement* element, int mode)>;

  // refreshRights reloads the rights window when it is shown.
  CategoryAllLogic(const catalogue::Session& session, ElementEditor editor,
                   std::function<void()> refreshRights);

  // A selected node: its object and the object of its parent node.
  struct Node {
    bo::BusinessObject* object = nullptr;
    bo::BusinessObject* parent = nullptr;
  };
  // The selection in the order it was made; the current node first.
  void select(std::vector<Node> nodes);
  bo::BusinessObject* current() const { return nodes_.empty() ? nullptr : nodes_.front().object; }

  // Command states.
  bool insertGroupEnabled() const { return current() != nullptr; }
  bool insertEnabled() const;
  bool updateGroupVisible() const { return groupSelected() || !categorySelected(); }
  bool updateGroupEnabled() const;
  bool updateVisible() const { return categorySelected(); }
  bool updateEnabled() const { return categorySelected(); }
  bool cutEnabled() const;
  bool pasteEnabled() const;
  bool objectSelected() const;
  // Del and F4 belong to the group's actions unless a category is selected.
  bool keysOnGroup() const { return !categorySelected(); }

  // Commands; each answers whether something changed.
  bool insertGroup();
  bool insertCategory();
  bool update();
  // Asks first.
  bool deleteSelected();
  void cut();
  bool paste();
  // "Удалить связь с категорией": asks first.
  bool removeLinks();
  QString removeLinksQuestion() const;

  // "Показать объекты" and "Показать \"прозрачные\" для категории".
  bool showObjects() const { return showObjects_; }
  void setShowObjects(bool on) { showObjects_ = on; }
  bool showTransparent() const { return showTransparent_; }
  void setShowTransparent(bool on) { showTransparent_ = on; }
  // The element list of a category node while objects are shown.
  QString objectsExpression(int code) const;
  boviews::TreeDescription tree() const;
  static QString rootsExpression() {
    return QStringLiteral("AdmCategoryGroup.allInstances->select(partOf=nil)");
  }

  // The type filter's three lines, in order.
  static std::vector<catalogue::TMyCategoryClass*> filterClasses();
  static QStringList filterCaptions();
  void setClassEnabled(int line, bool enabled);
  void setAllClassesEnabled(bool enabled);

  // The window's one transaction: opened when it is shown, closed by close().
  void begin();
  // Closing without OK asks when something would be lost.
  bool canClose(bool ok) const;
  void close(bool ok);

  TAdmElement* cutElement() const { return cut_; }

 private:
  bool groupSelected() const;
  bool categorySelected() const;
  TAdmCategoryGroup* pasteTarget() const;
  TAdmCategoryGroup* parentForNewGroup() const;
  void refreshTypeFilter();

  catalogue::Session session_;
  ElementEditor editor_;
  std::function<void()> refreshRights_;
  std::vector<Node> nodes_;
  TAdmElement* cut_ = nullptr;
  bool showObjects_ = false;
  bool showTransparent_ = false;
  bool open_ = false;
  catalogue::WindowLevel level_;
};

}  // namespace admin

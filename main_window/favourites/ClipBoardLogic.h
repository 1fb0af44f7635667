#pragma once
// The clipboard contents window's rules without widgets: the groups the
// object clipboard (the window's context's) holds and their captions, the
// objects of the group shown and their texts, removing rows from the
// clipboard, and which editor shows a row's object.
#include <QString>
#include <QStringList>
#include <set>
#include <vector>

namespace bo {
class BusinessObject;
}
namespace catalogue {
class WindowContext;
}

namespace mainwindow {

class ClipBoardLogic {
 public:
  explicit ClipBoardLogic(const catalogue::WindowContext& context) : context_(context) {}

  // The groups ("SORTAMENTEX", ...) the clipboard holds now, sorted.
  QStringList Groups() const;
  // The caption of a group; empty for any other.
  static QString ClassCaption(const QString& group);
  // The grid's text of an object.
  static QString ObjectText(bo::BusinessObject* object);
  // The window closes once the clipboard is empty.
  bool ClipBoardEmpty() const;

  // Shows the objects of a group (empty: none).
  void ShowGroup(const QString& group);
  const QString& Group() const { return group_; }
  const std::vector<bo::BusinessObject*>& Objects() const { return objects_; }
  // The row commands need a row of an object.
  bool RowCurrent(int row) const { return row >= 0 && row < int(objects_.size()); }
  // Takes the rows' objects off the clipboard.
  void Remove(const std::set<int>& rows) const;
  // The row's object in its group's editor, information mode; a failure is
  // told to the user.
  void Inform(int row) const;

 private:
  const catalogue::WindowContext& context_;
  QString group_;
  std::vector<bo::BusinessObject*> objects_;
};

}  // namespace mainwindow

#pragma once
// "Содержимое буфера обмена": the object clipboard's contents by class.
#include <QDialog>
#include <vector>

class QComboBox;
class QTableWidget;
namespace bo {
class BusinessObject;
}

namespace mainwindow {

class ClipBoardWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ClipBoardWindow(QWidget* parent = nullptr);
  // The class list from the clipboard's groups, the first one shown.
  void fill();
  void showClass(int index);
  // The caption of a group ("SORTAMENTEX" ...); empty for any other.
  static QString ClassCaption(const QString& group);
  // The grid's text of an object.
  static QString ObjectText(bo::BusinessObject* object);
  void deleteSelected();
  void inform();
  const std::vector<bo::BusinessObject*>& shown() const { return objects_; }

 private:
  void updateActions();
  QComboBox* cbClassID_;
  QTableWidget* grid_;
  QAction *actDelete_, *actInform_;
  std::vector<bo::BusinessObject*> objects_;
};

// Shows the window modally; an empty clipboard shows nothing.
void ShowClipBoardInfo();

}  // namespace mainwindow

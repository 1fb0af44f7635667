#pragma once
// "Содержимое буфера обмена": the contents of the context's object clipboard
// by class.
#include <QDialog>
#include <vector>

#include "main_window/favourites/ClipBoardLogic.h"

class QComboBox;
class QTableWidget;
namespace bo {
class BusinessObject;
}

namespace mainwindow {

class ClipBoardWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ClipBoardWindow(const catalogue::WindowContext& context, QWidget* parent = nullptr);
  // The class list from the clipboard's groups, the first one shown.
  void fill();
  void showClass(int index);
  void deleteSelected();
  void inform();
  const std::vector<bo::BusinessObject*>& shown() const { return logic_.Objects(); }

 private:
  void updateActions();
  ClipBoardLogic logic_;
  QComboBox* cbClassID_;
  QTableWidget* grid_;
  QAction *actDelete_, *actInform_;
};

// Shows the window modally; an empty clipboard shows nothing.
void ShowClipBoardInfo(const catalogue::WindowContext& context);

}  // namespace mainwindow

#pragma once
// The table codes window: the codes of one codification table (or of one
// object in it, to choose one) by sections, edited in place. Its rules are
// CodificationObjectAllLogic.
#include <QDialog>
#include <QTimer>

#include "codifier/CodificationObjectAllLogic.h"

class QAction;
class QComboBox;
class QTableView;
class QVBoxLayout;

namespace codifier {

class TableCodesModel;

class TfrmCodificationObjectAll : public QDialog {
 public:
  TfrmCodificationObjectAll(TCodificationTable* table, bo::BusinessObject* object, TCodificationCode* code,
                            bool newCode, QWidget* parent = nullptr);

  CodificationObjectAllLogic& Logic() { return logic_; }
  QTableView* Grid() const { return bgObjects; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildControls();
  void buildHeader(QVBoxLayout* layout);
  void refresh();
  void updateActions();
  void cellChanged();
  void openEditor();
  void editorClosed(const QString& text, int key);
  void moveTo(int row, int column);
  void choose();
  void filterChanged();

  CodificationObjectAllLogic logic_;
  TableCodesModel* model_ = nullptr;
  QTableView* bgObjects = nullptr;
  QComboBox* bcbGrouping = nullptr;
  QAction* ActionSelect = nullptr;
  QAction* ActionDelete = nullptr;
  QAction* ActionSections = nullptr;
  QTimer Timer;
  bool firstMove_ = true;
  int editRow_ = -1;
};

// The window modally; answers the code current when it closed. Select mode
// with an object: only its codes show and "Вы&брать" chooses one.
TCodificationCode* ShowTableCodes(TCodificationTable* table, bo::BusinessObject* object,
                                  TCodificationCode* code, bool newCode);

}  // namespace codifier

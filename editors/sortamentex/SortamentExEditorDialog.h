#pragma once
// TfrmSortamentEx "Экземпляр сортамента": the form that edits one sortament
// instance at a time, made once and reused for every call. The designation
// drawn live, status with its picture, code with the codifier button, the
// template's properties with the items they may take, and the access tab.
// Rules live in SortamentExEditorLogic.
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <memory>
#include <vector>

#include "editors/sortamentex/SortamentExEditorLogic.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTableWidget;
class QTabWidget;
class QToolButton;
class QWidget;
class TPropDef;
class TPropDefEnumItem;
class TSortamentEx;
namespace bo {
class Subscriber;
}

namespace editors {

class TfrmSortamentEx : public QDialog {
  Q_OBJECT
 public:
  // Placed as the context's settings keep it.
  explicit TfrmSortamentEx(const catalogue::WindowContext& context, QWidget* parent = nullptr);
  ~TfrmSortamentEx() override;

  // One call: binds the instance, shows the form modally for the client
  // window and answers the OK flag.
  bool Edit(TSortamentEx* instance, int mode, WId client);
  // The steps around the modal run: the instance bound (its level opened
  // in mode 1), and the form let go of it after closing.
  void Open(TSortamentEx* instance, int mode);
  void Release();

  // The logic of the call running now (null between calls).
  SortamentExEditorLogic* logic() const { return logic_.get(); }
  QTabWidget* pages() const { return pages_; }
  QComboBox* statusBox() const { return cbStatus_; }
  QLabel* statusImage() const { return ImageStatus_; }
  QLineEdit* codeEdit() const { return edCode_; }
  QToolButton* codeButton() const { return btnCodification_; }
  QTableWidget* propGrid() const { return bgProp_; }
  QTableWidget* enumGrid() const { return bgEnums_; }
  QPlainTextEdit* memo() const { return memo_; }
  QAction* actionView() const { return ActionViewSE_; }
  QAction* actionAdd() const { return ActionAdd_; }
  QAction* actionDelete() const { return ActionDelete_; }
  QPushButton* okButton() const { return btnOK_; }
  QPushButton* exitButton() const { return btnExit_; }
  QWidget* categoryPage() const { return tsCategory_; }
  // The designation as last drawn, and how often it was drawn.
  const QImage& picture() const { return picture_; }
  int drawCount() const { return drawCount_; }
  // The picture of a status (the form's own list of three).
  static QPixmap statusPicture(int status);

  // The placement the form keeps.
  SortamentExPlacement placement() const;

  void DrawDesignation();
  void UpdateActions();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildToolBar(QWidget* page);
  void buildDesignation(QWidget* page);
  void buildStatus(QWidget* page);
  void buildGrids(QWidget* page);
  void buildButtons();
  void applyPlacement(const SortamentExPlacement& p);
  void bind();
  void dockAccessTab();
  void dropAccessTab();
  void fillProperties();
  void fillItems();
  TPropDef* currentDefinition() const;
  TPropDefEnumItem* currentItem() const;
  void onStatus(int index);
  void onAdd();
  void onDelete();

  std::unique_ptr<SortamentExEditorLogic> logic_;
  std::unique_ptr<bo::Subscriber> codeWatch_;
  std::vector<TPropDef*> definitions_;
  std::vector<TPropDefEnumItem*> items_;
  QTabWidget* pages_;
  QWidget* tsMain_;
  QWidget* tsCategory_;
  QWidget* pnCategory_;
  QPointer<QWidget> accessTab_;
  QAction *ActionViewSE_, *ActionAdd_, *ActionDelete_;
  QScrollArea* SBox_;
  QLabel* Image_;
  QWidget* pnStatus_;
  QComboBox* cbStatus_;
  QLabel* ImageStatus_;
  QLineEdit* edCode_;
  QToolButton* btnCodification_;
  QSplitter* vertical_;
  QSplitter* horizontal_;
  QTableWidget* bgProp_;
  QTableWidget* bgEnums_;
  QWidget* pnMemo_;
  QWidget* pnEnums_;
  QPlainTextEdit* memo_;
  QPushButton *btnOK_, *btnExit_, *btnHelp_;
  QImage picture_;
  int drawCount_ = 0;
};

// The entries: the one form, made at the first call in the context of the
// instance's session and kept until the program quits (its placement is
// written then).
bool EditSortamentEx(TSortamentEx* instance, int mode, WId client);
bo::BusinessObject* AddSortamentEx(bo::BusinessObject* typoSize, bo::BusinessObject* link);
TfrmSortamentEx& SortamentExForm(const catalogue::WindowContext& context);

}  // namespace editors

#pragma once
// "Редактор": the description editor. Docked into an editor's panel it is a
// bare text with a popup menu and "В отдельном окне" (F3); as a window of
// its own it has a tool bar and the OK, cancel and help buttons.
#include <QDialog>
#include <QPointer>

#include "editors/base/DescEditorLogic.h"

class QAbstractButton;
class QAction;
class QMenu;
class QPushButton;
class QTextEdit;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace editors {

class TfrmDesc : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmDesc(QWidget* parent = nullptr);

  QString GetDescText() const;
  void SetDescText(const QString& text);
  // Editable: white, popup menu attached. Read-only: button face; the popup
  // menu goes only when dropPopup is set, so copying stays possible.
  void SetEditable(bool editable, bool dropPopup);
  bool IsEditable() const { return logic_.editable(); }
  bool IsDocked() const { return logic_.docked(); }

  QTextEdit* Text() const { return fRE_; }
  QToolBar* Tools() const { return toolBar_; }
  QWidget* Buttons() const { return pnButtons_; }
  QMenu* Popup() const { return popup_; }
  QAction* CopyAction() const { return editCopy_; }
  QAction* CutAction() const { return editCut_; }
  QAction* PasteAction() const { return editPaste_; }
  QAction* SeparateWindowAction() const { return actionApp_; }

  // Docks into the panel as part of a host editor (no size limits, no tool
  // bar or buttons); Esc then moves the focus to the host's cancel button.
  void Dock(QWidget* panel, QAbstractButton* hostCancel);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildText(QVBoxLayout* layout);
  void buildButtons(QVBoxLayout* layout);
  void openSeparateWindow();

  QTextEdit* fRE_;
  QToolBar* toolBar_;
  QWidget* pnButtons_;
  QPushButton* btnOK_;
  QMenu* popup_;
  QAction *editCut_, *editCopy_, *editPaste_, *actionApp_;
  QPointer<QAbstractButton> hostCancel_;
  DescEditorLogic logic_;
};

// A description editor docked into the panel of a host editor, read-only
// when asked (editors pass mode = 2 and their cancel button).
TfrmDesc* CreateDescPanel(QWidget* panel, bool readOnly, QAbstractButton* cancelButton);

// The text in a window of its own; on OK the text is replaced and true
// returned, on cancel it is left alone.
bool EditDescModal(QString& text, bool readOnly);

}  // namespace editors

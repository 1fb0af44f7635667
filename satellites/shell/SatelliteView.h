#pragma once
// The view side of the shell: the mode label and button in the status bar,
// the read/edit switch, and the hooks through which dialogs and the font
// dialog run (tests replace them).
#include <QDialog>
#include <QFont>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace satellites {

class CMainFrame;

inline constexpr int kModeEdit = 1;
inline constexpr int kModeRead = -1;

class SatelliteView : public QWidget {
  Q_OBJECT
 public:
  explicit SatelliteView(CMainFrame* frame);

  int mode() const { return mode_; }
  // Kind 1: the mode label; kind 4: the mode button.
  void CreateStatusControls(int kind);
  void OnSwitchMode();
  // First showing: status controls, then read mode.
  void OnInitialUpdate();
  QPushButton* modeButton() const { return modeButton_; }

  // Runs a modal dialog and gives its result.
  std::function<int(QDialog&)> execDialog = [](QDialog& d) { return d.exec(); };
  // The font dialog: the chosen font, or nothing when cancelled.
  std::function<std::optional<QFont>(const QFont&, QWidget*)> chooseFont;

  virtual void updateCommandStates() = 0;

 protected:
  CMainFrame* frame_;
  int mode_ = kModeEdit;
  QLineEdit* modeLabel_ = nullptr;
  QPushButton* modeButton_ = nullptr;
};

// A dialog of a satellite program: its id as identity, the help button
// (context 0x20000 + id), and the "Выйти без сохранения?" guard.
class SatelliteDialog : public QDialog {
  Q_OBJECT
 public:
  SatelliteDialog(int dialogId, const QString& caption, QWidget* parent);
  int dialogId() const { return dialogId_; }
  // Asks a Yes/No question titled "Внимание"; answers Yes.
  static bool askYes(const QString& text);

 protected:
  // A push button named by its control id ("ctl<id>").
  static QPushButton* makeButton(QWidget* parent, const QString& text, int id);
  QPushButton* makeHelpButton(const QString& text);
  // OK (1, the default), "О&тмена" (2) and help at the right of a new row
  // of the layout; gives the OK button.
  QPushButton* addButtonRow(QBoxLayout* layout, const QString& okText, const QString& helpText);
  // The warning sign and `text` in a new row of the layout, as a deletion
  // asks; gives the text's label.
  QLabel* addWarningRow(QBoxLayout* layout, const QString& text);
  // A search dialog's column at the right: "&Найти далее" (the default, with
  // the given id), cancel (2) and help; gives the find button.
  QPushButton* addSearchButtons(QBoxLayout* layout, int findId, const QString& cancelText,
                                const QString& helpText);
  int dialogId_;
};

}  // namespace satellites

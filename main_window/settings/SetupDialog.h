#pragma once
// The settings dialog ("Настройка"): units of measure, designation template
// options, the Tools menu entries and the display fonts. One instance lives
// for the whole run; it owns the font list and the tool entries.
#include <QDialog>
#include <QPointer>
#include <functional>

#include "main_window/settings/SetupLogic.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTreeView;
class QTreeWidget;

namespace core {
class TBORegistry;
}
namespace catalogue {
class WindowContext;
}

namespace mainwindow {

class SetupDialog : public QDialog {
  Q_OBJECT
 public:
  // Works on the context's settings store and units client.
  explicit SetupDialog(const catalogue::WindowContext& context, QWidget* parent = nullptr);

  // Fills the pages (as each showing does) over the session's catalogue and
  // runs the dialog; `accepted` runs after an OK close.
  void ShowSetupDialog(const catalogue::Session& session,
                       std::function<void(bool prefixChanged)> accepted = {});
  // Before exec(): rebuilds what each showing builds anew; the masks and the
  // prefix option are the session's catalogue's (none while it is closed).
  void Prepare(const catalogue::Session& session = {});
  bool PrefixChanged() const { return prefixChanged_; }
  void SetEditingMode(bool on) { editing_ = on; }

  TTextFontList& Fonts() { return fonts_; }
  ToolsLogic& Tools() { return tools_; }
  // The main window's menu "Инструменты": filled from the entries, shown
  // only while there is one.
  void SetToolsMenu(QMenu* menu);
  void LoadTools();
  void UpdateToolActions();
  // Program folder for entries without a working folder (default: this program's).
  QString programFolder;
  // The entry editor; a test replaces it.
  std::function<bool(int row)> editToolEntry;

  void done(int result) override;

 private:
  void buildUnitsPage();
  void buildTemplatesPage();
  void createMaskEditor();
  void focusMasks();
  void buildToolsPage();
  void buildFontsPage();
  QWidget* buildFontStyleBox(QWidget* page);
  QWidget* buildFontEffectsBox(QWidget* page);
  void connectFontControls(QPushButton* select);
  void fillToolRows();
  void fillToolsMenu();
  void entityChanged();
  void bindUnit();
  void updateBindAction();
  void showFont();
  void refreshFontList();
  TTextFont* chosenFont();
  bool defaultEditToolEntry(int row);

  const catalogue::WindowContext& context_;
  SetupLogic logic_;
  TTextFontList fonts_;
  ToolsLogic tools_;
  std::function<void(bool)> accepted_;
  bool editing_ = false;
  bool prefixAtShow_ = true;
  bool prefixChanged_ = false;
  bool showingFont_ = false;

  QTabWidget* pc_;
  QTreeView* tvEntity_;
  QStandardItemModel* entities_;
  QTreeWidget* lvMUnits_;
  QAction* actConnect_;
  QGroupBox* gbMasks_;
  QPointer<QWidget> maskEditor_;
  QCheckBox* cbPrefix_;
  QTreeWidget* toolList_;
  QAction *actAdd_, *actUpdate_, *actDel_;
  QPointer<QMenu> toolsMenu_;
  QListWidget* lbFonts_;
  QLabel* pnTitle_;
  QFontComboBox* cbFontName_;
  QComboBox* cbFontSize_;
  QComboBox* cbFontColor_;
  QCheckBox *cbBold_, *cbItalic_, *cbUnderline_, *cbStrikeOut_;
};

// The one dialog over the context's settings store (created on first use).
SetupDialog& SetupDialogInstance(const catalogue::WindowContext& context);

}  // namespace mainwindow

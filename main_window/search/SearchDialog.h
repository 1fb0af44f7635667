#pragma once
// The search dialog "Поиск" (TfrmSearch): widgets over SearchLogic.
#include <QDialog>

#include "catalogue/Session.h"
#include "main_window/search/SearchLogic.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace mainwindow {

class TfrmSearchContext;

class TfrmSearch : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSearch(QWidget* parent = nullptr);
  ~TfrmSearch() override;

  SearchLogic& logic() { return logic_; }
  // Opens the dialog without waiting, restricted to a group or
  // classification node (or none).
  // Over the opener's catalogue.
  void ShowSearch(const catalogue::Session& session, bo::BusinessObject* context);
  // Reads the search-area window into the dialog, then updates.
  void ReadContext();
  void refresh();
  QAction* action(const char* name) const;
  // Stops a running search (the "Стоп" button).
  void stop() { stopRequested_ = true; }
  // The window disabled while the dialog is shown.
  void setMainWindow(QWidget* window) { mainWindow_ = window; }
  // The file dialogs (tests put their own answer in place).
  std::function<QString(bool save)> askFileName;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  QAction* makeAction(const char* name, const QString& caption, const QKeySequence& key);
  void buildCriteria(QVBoxLayout* left);
  QWidget* addValuePanel(const char* name);
  QComboBox* operatorBox(QWidget* parent, const char* name, int count);
  void buildValuePanels(QVBoxLayout* left);
  void buildNumericPanel();
  void buildTextPanel();
  void buildSizePanel();
  void buildConditionList(QVBoxLayout* left);
  void buildActions();
  void buildCommandButtons(QVBoxLayout* left);
  void buildResults(QVBoxLayout* right);
  void buildSearchingPanel(QVBoxLayout* right);
  void buildDescription(QVBoxLayout* right);
  void connectControls();
  void onConditions(const char* name, std::function<void()> command);
  void connectCommands();
  void readControls();
  void writeControls();
  void fillConditionList();
  void runSearch();
  void showResults();
  void browseProperty();
  void browseArea();
  void load();
  void save();
  void addToFavourites();
  void showInCatalogue();
  void viewDesignation();

  // Closed until the dialog is shown over a catalogue; its logic works in
  // its context.
  catalogue::Session session_;
  SearchLogic logic_;
  bool updating_ = false;
  bool stopRequested_ = false;
  QWidget* mainWindow_ = nullptr;

  QComboBox* cbObjectType_ = nullptr;
  QLineEdit* edContext_ = nullptr;
  QPushButton* btnContext_ = nullptr;
  QCheckBox* cbRangeContext_ = nullptr;
  QComboBox* cbSearchType_ = nullptr;
  QWidget* pnPropDef_ = nullptr;
  QLineEdit* edPropDef_ = nullptr;
  QPushButton* btnPropDef_ = nullptr;
  QStackedWidget* panels_ = nullptr;
  // Numeric.
  QComboBox* cbNumCondition_ = nullptr;
  QLineEdit* edNumber_ = nullptr;
  QLabel* lbNumberError_ = nullptr;
  QLabel* lbUnits_ = nullptr;
  QComboBox* cbUnits_ = nullptr;
  QCheckBox* cbPartial_ = nullptr;
  // Enumeration.
  QComboBox* cbEnumCondition_ = nullptr;
  QComboBox* cbEnumItems_ = nullptr;
  // Text.
  QWidget* rgTextMode_ = nullptr;
  QRadioButton* rbText_[3] = {};
  QCheckBox* cbSqlLike_ = nullptr;
  QLineEdit* edText_ = nullptr;
  // Yes/no.
  QRadioButton* rbYes_ = nullptr;
  QRadioButton* rbNo_ = nullptr;
  // Defined size.
  QComboBox* cbSizes_ = nullptr;
  QComboBox* cbSizeCondition_ = nullptr;
  QLineEdit* edSize_ = nullptr;
  QLabel* lbSizeError_ = nullptr;
  QLabel* lbSizeUnits_ = nullptr;
  QComboBox* cbSizeUnits_ = nullptr;

  QPushButton* btnNewCond_ = nullptr;
  QListWidget* lbConditions_ = nullptr;
  QCheckBox* cbInFound_ = nullptr;
  QWidget* pnResult_ = nullptr;
  QTableView* grdResult_ = nullptr;
  QStandardItemModel* results_ = nullptr;
  QWidget* tbResult_ = nullptr;
  QWidget* pnSearching_ = nullptr;
  QProgressBar* pbSearch_ = nullptr;
  QPushButton* btnStop_ = nullptr;
  QLabel* lbFoundCount_ = nullptr;
  QWidget* statusBar_ = nullptr;
  QTextEdit* memDesc_ = nullptr;
};

// The process's search dialog (made on first use over the main window).
TfrmSearch* frmSearch(QWidget* mainWindow = nullptr);

}  // namespace mainwindow

#pragma once
// The codifier's set-up "Настройка кодификатора": four docked pages
// (attributes and values, tables, templates and items, typo-size codes) in
// one transaction level, and the panel that tells an object is locked while
// the codifier codes with it; the templates page is also the template
// picker. Its rules are CodificationSetupLogic.
#include <QDialog>
#include <QWidget>
#include <functional>

#include "codifier/CodificationSetupLogic.h"

class QAction;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class QToolBar;

namespace codifier {

// A page: its grids refilled after every action, the watched object told.
class SetupPage : public QWidget {
 public:
  explicit SetupPage(CodificationSetupLogic& logic) : logic_(logic) {}
  virtual void Refresh() = 0;
  // The current row of the grid with the focus.
  virtual bo::BusinessObject* Watched() const = 0;
  std::function<void()> changed;

 protected:
  // Runs an action, refills, updates the actions, tells the set-up.
  void Act(const std::function<void()>& action);
  virtual void UpdateActions() = 0;
  QAction* Add(QTableWidget* grid, QToolBar* bar, const char* name, const QString& text,
               const QKeySequence& key, std::function<void()> run);

  CodificationSetupLogic& logic_;
};

class TfrmCodificationAttributes : public SetupPage {
 public:
  explicit TfrmCodificationAttributes(CodificationSetupLogic& logic);
  void Refresh() override;
  bo::BusinessObject* Watched() const override;

 protected:
  void UpdateActions() override;

 private:
  TCodificationAttribute* attribute() const;
  TCodificationAttributeItem* value() const;
  void fillValues();

  std::vector<TCodificationAttribute*> attributes_;
  std::vector<TCodificationAttributeItem*> values_;
  QTableWidget* bgAttributes = nullptr;
  QTableWidget* bgItems = nullptr;
  QAction *ActionNewAttribute, *ActionUpdateAttribute, *ActionDeleteAttribute, *ActionInformAttribute;
  QAction *ActionNewItem, *ActionUpdateItem, *ActionDeleteItem;
};

class TfrmCodificationTables : public SetupPage {
 public:
  explicit TfrmCodificationTables(CodificationSetupLogic& logic);
  void Refresh() override;
  bo::BusinessObject* Watched() const override;

 protected:
  void UpdateActions() override;

 private:
  TCodificationTable* table() const;

  std::vector<TCodificationTable*> tables_;
  QTableWidget* bgTables = nullptr;
  QAction *ActionNewTable, *ActionUpdateTable, *ActionDeleteTable, *ActionInformTable, *ActionAllCodes;
};

class TfrmCodificationTemplates : public SetupPage {
 public:
  // `picker`: the template picker with its button panel.
  TfrmCodificationTemplates(CodificationSetupLogic& logic, bool picker);
  void Refresh() override;
  bo::BusinessObject* Watched() const override;
  TCodificationTemplate* CurrentTemplate() const;
  void SetCurrentTemplate(TCodificationTemplate* tmpl);
  std::function<void()> selected;  // "Выб&рать" in the picker

 protected:
  void UpdateActions() override;

 private:
  QWidget* buildTemplates();
  QWidget* buildItems();
  TCodificationTemplateItem* item() const;
  void fillItems();

  bool picker_;
  std::vector<TCodificationTemplate*> templates_;
  std::vector<TCodificationTemplateItem*> items_;
  QTableWidget* bgTemplates = nullptr;
  QTableWidget* bgItems = nullptr;
  QLineEdit* beTable = nullptr;
  QAction *ActionNewTemplate, *ActionUpdateTemplate, *ActionDeleteTemplate, *ActionInformTemplate;
  QAction* ActionSelectTemplate;
  QAction *ActionNewItem, *ActionUpdateItem, *ActionDeleteItem, *ActionInformItem, *ActionMoveUp,
      *ActionMoveDown;
  QAction *ActionAllCodes, *ActionAllTSV;
};

class TfrmCodificationSetup : public QDialog {
 public:
  explicit TfrmCodificationSetup(const catalogue::Session& session, QWidget* parent = nullptr);
  CodificationSetupLogic& Logic() { return logic_; }
  // Opens its level and fills the pages (Run does it first).
  void Prepare();
  // Shows it modally in its level; whether the codifier must refresh.
  bool Run();

 protected:
  void done(int result) override;

 private:
  void updateLock();

  CodificationSetupLogic logic_;
  QTabWidget* PageControl = nullptr;
  std::vector<SetupPage*> pages_;
  QWidget* pnDisableEdit = nullptr;
  QLabel* lblDisableCaption = nullptr;
};

bool ShowCodifierSetup(const catalogue::Session& session);
TCodificationTemplate* SelectCodificationTemplate(const catalogue::Session& session,
                                                  TCodificationTemplate* current);

}  // namespace codifier

#pragma once
// "Экземпляры сортаментов" without widgets: the sortaments that have
// instances, the list of one sortament's visible instances (all, only those
// holding the selected access category, or only those without it), which
// commands are live for the selection, deleting one or many, assigning and
// removing the category on the selected instances, the codes shown red,
// and the window's one level in editing mode.
#include <QString>
#include <functional>
#include <vector>

#include "catalogue/Session.h"
#include "platform/objsys/ocl/Ocl.h"

class TAdmCategory;
class TSortament;
class TSortamentEx;

namespace editors {

inline constexpr int kHelpSortamentExAll = 323;

class SortamentExAllLogic {
 public:
  explicit SortamentExAllLogic(const catalogue::Session& session);
  ~SortamentExAllLogic();
  SortamentExAllLogic(const SortamentExAllLogic&) = delete;
  SortamentExAllLogic& operator=(const SortamentExAllLogic&) = delete;

  const catalogue::Session& session() const { return session_; }

  // The combo's sortaments: those with at least one instance, by name.
  static QString sortamentsExpression() {
    return QStringLiteral("SortamentEx.allInstances.sortamentMaterial.sortament->asSet->orderby(name)");
  }
  std::vector<TSortament*> sortaments() const;

  // A showing: the OK flag cleared, the filters and the category dropped;
  // in editing mode a level of the window's own is opened.
  void show();
  // Editing mode at the showing: OK shown, the exit button reads "О&тмена".
  bool editing() const { return editing_; }
  QString exitCaption() const;

  // The instance list of the sortament (the root of the list expression).
  void setSortament(TSortament* sortament) { sortament_ = sortament; }
  TSortament* sortament() const { return sortament_; }
  // The list expression on the sortament for the filter in force; the
  // category enters it as the variable below.
  QString listExpression() const;
  static constexpr const char* categoryVariable() { return "varCategory"; }
  bo::ocl::Variables variables() const;
  // The instances the list shows now.
  std::vector<TSortamentEx*> instances() const;

  // The grid's current row and selected rows.
  void select(TSortamentEx* current, std::vector<TSortamentEx*> selected);
  TSortamentEx* current() const { return current_; }
  const std::vector<TSortamentEx*>& selected() const { return selected_; }

  // The category tree's selection (none when no category is selected).
  // Another category drops both filters; true when one was in force.
  bool selectCategory(TAdmCategory* category);
  TAdmCategory* category() const { return category_; }

  // The category panel's toggle.
  bool categoryPanel() const { return panel_; }
  void setCategoryPanel(bool on) { panel_ = on; }

  // Command states (UpdateActions).
  bool deleteEnabled() const;
  bool deleteVisible() const;
  bool codificationEnabled() const { return deleteEnabled(); }
  bool updateEnabled() const { return deleteEnabled(); }
  bool updateVisible() const { return deleteVisible(); }
  bool categoryEnabled() const { return deleteEnabled(); }
  bool categoryVisible() const { return deleteVisible(); }
  bool viewVisible() const { return !updateVisible(); }
  bool viewEnabled() const { return viewVisible() && current_; }
  bool showObjectEnabled() const { return current_ != nullptr; }
  bool assignEnabled() const;
  bool reassignEnabled() const;
  bool filtersEnabled() const { return category_ != nullptr; }

  // The two filters exclude each other: toggling one clears the other.
  void toggleOnlyAssigned();
  void toggleOnlyNotAssigned();
  bool onlyAssigned() const { return onlyAssigned_; }
  bool onlyNotAssigned() const { return onlyNotAssigned_; }

  // The indicator mark: the instance holds the selected category ("A").
  bool marked(TSortamentEx* instance) const;
  // A code column is red when the codifier's code is set and differs from
  // the stored one.
  static bool codeRed(TSortamentEx* instance);
  // The texts of the two code columns and of the fields under the grid.
  static QString code(TSortamentEx* instance);
  static QString codificationCode(TSortamentEx* instance);
  static QString materialText(TSortamentEx* instance);
  static QString typoSizeText(TSortamentEx* instance);

  // "Удалить": asks (one: its name; several: the plural question) and
  // deletes; true when something was deleted.
  bool deleteSelected();
  // "Назначить категорию": the selected instances without the category get
  // it; `afterEach` runs after every one. Answers how many got it.
  int assign(const std::function<void()>& afterEach = {});
  // "Удалить связь с категорией": the question for the selection (empty
  // with nothing selected), then the category taken from those holding it.
  QString removeQuestion() const;
  int remove(const std::function<void()>& afterEach = {});

  // "Кодификатор...", "Изменить..." and "Подробнее...": the other windows.
  void codifier();
  void update();
  void view();
  // "Показать объект в справочнике": true when the main window found it.
  bool showObject();

  // OK sets the flag; the window then asks closeQuery and runs close.
  void ok() { okFlag_ = true; }
  bool okFlag() const { return okFlag_; }
  // Without OK, a window that opened a level asks before rolling it back.
  bool closeQuery() const;
  // Commits the level after OK, else rolls it back. A save that fails is
  // passed on with the level still open and the OK flag cleared.
  void close();

 private:
  std::vector<TSortamentEx*> holding(QChar letter) const;

  catalogue::Session session_;
  TSortament* sortament_ = nullptr;
  TSortamentEx* current_ = nullptr;
  std::vector<TSortamentEx*> selected_;
  TAdmCategory* category_ = nullptr;
  bool panel_ = false;
  bool onlyAssigned_ = false;
  bool onlyNotAssigned_ = false;
  bool editing_ = false;
  bool ownLevel_ = false;
  bool okFlag_ = false;
};

}  // namespace editors

#pragma once
// The search dialog "Поиск" without widgets: what the controls hold, the
// rules that enable them, the set of conditions and its commands, the file
// commands and the search run candidate by candidate.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "catalogue/SearchCondition.h"
#include "units_server/client/OrvandoClient.h"

namespace bo {
class BusinessObject;
class ObjectSystem;
}  // namespace bo
class TPropDef;
class TExternalPropDef;
namespace catalogue {
class WindowContext;
}

namespace mainwindow {

inline const QString kSearchFileFilter =
    QStringLiteral("Файлы условий поиска (*.src)|*.src|Все файлы (*.*)|*.*");
inline const QString kSearchFileName = QStringLiteral("Условия поиска.src");
inline const QString kBadSearchFile = QStringLiteral("Неправильная структура файла !");
inline const QString kNothingFound = QStringLiteral("Поиск не дал результатов");
inline const QString kAddConditionCaption = QStringLiteral("До&бавить условие в набор");
inline const QString kIncompleteTypedCondition =
    QStringLiteral("Набранное условие поиска не добавлено в набор: его значение не задано или ошибочно.");
inline const QString kChangeConditionCaption = QStringLiteral("И&зменить условие поиска");

// Which value panel the controls show.
enum class SearchPanel { None, Numeric, Enumeration, Text, Boolean, Size };

// A unit offered in a unit list.
struct SearchUnit {
  orvando::IMUnit unit;
  bool basic = false;
};

// An item of the defined-size list: the text shown, the size name the
// condition keeps (never decorated), and the unit of its measured entity.
struct DefinedSizeItem {
  QString text;
  QString name;
  bool hasEntity = false;
  QString unitID;
};

// What the controls hold (the widgets copy to and from here).
struct SearchControls {
  int resultKind = 0;    // "Искать"
  int searchedKind = 0;  // the tag of the search-area window's current tab
  bool restrictArea = false;
  bool inFound = false;
  int conditionKind = -1;  // chosen in "Поиск по", -1 none
  TPropDef* propDef = nullptr;
  TExternalPropDef* externalPropDef = nullptr;
  // Numeric panel.
  int numberOperator = 0;
  QString numberText;
  std::vector<SearchUnit> units;
  int unitIndex = -1;
  bool partial = false;
  bool partialEnabled = false;
  // Enumeration panel.
  int enumOperator = 0;
  QStringList enumItems;
  int enumIndex = -1;
  // Text panel: 0 full match, 1 begins with, 2 contains.
  int textOperator = 0;
  bool sqlLike = false;
  QString text;
  // Yes/no panel.
  bool booleanNo = false;
  // Size panel.
  std::vector<DefinedSizeItem> sizes;
  int sizeIndex = -1;
  int sizeOperator = 0;
  QString sizeText;
  orvando::IMUnit sizeUnit;  // the unit chosen in the size's unit control
  // The size's unit control: the units of the nature of its entity's unit.
  std::vector<SearchUnit> sizeUnits;
  int sizeUnitIndex = -1;
};

struct SearchCommandStates {
  bool searchByEnabled = false;
  bool addEnabled = false;
  QString addCaption;
  bool deleteEnabled = false, clearEnabled = false;
  bool saveEnabled = false, loadEnabled = false, findEnabled = false;
  bool areaEnabled = false;
  bool changeModeEnabled = false, changeModeChecked = false, cancelChangeEnabled = false;
  bool conditionListEnabled = false, propertyBrowseEnabled = false;
  bool resultKindEnabled = false;
  bool inFoundEnabled = false;
  bool designationVisible = false, favouritesEnabled = false, showEnabled = false;
  bool stopEnabled = false;
  // The button beside the condition: live in the change mode too.
  bool addButtonEnabled = false;
  bool changeEnabled = false;  // "Изменить условие поиска" (F4)
  bool areaButtonEnabled = false;
  // "Искать в найденном" stays checked only while it is live or the
  // condition is being changed.
  bool inFoundChecked = false;
  bool restrictAreaEnabled = false;
  bool designationEnabled = false;
};

// The row a grid navigator command (0 first, 1 prior, 2 next, 3 last) goes
// to from `now` among `rows` (none: -1).
int NavigatedRow(int command, int now, int rows);
// A found object's name (a classification leaf's designation) and
// description as the results show them.
QString FoundObjectName(bo::BusinessObject* object);
QString FoundObjectDescription(bo::BusinessObject* object);

class SearchLogic {
 public:
  // The units of numbers and sizes are the context's units client's.
  explicit SearchLogic(const catalogue::WindowContext& windowContext);
  // The context of the session the dialog is opened over.
  void setWindowContext(const catalogue::WindowContext& windowContext) { windowContext_ = &windowContext; }

  catalogue::TSearchConditionList& search() { return search_; }
  SearchControls controls;

  // --- rules ---
  SearchCommandStates states() const;
  SearchPanel panel() const;
  bool propertyLineVisible() const { return propertyLine_; }
  // The property line's text: the chosen definition's name.
  QString propertyText() const;
  // Whether the number and the size typed read as numbers (else "!").
  bool numberValid() const;
  bool sizeValid() const;
  bool partialChecked() const { return controls.partialEnabled && controls.partial; }
  // The size's unit list: live for a size of a measured entity.
  bool sizeUnitEnabled() const;
  bool controlsComplete() const;
  bool changeMode() const { return changeMode_; }
  int selected() const { return selected_; }
  void select(int index) { selected_ = index; }
  QStringList conditionTexts() const;
  // The search's kinds, area and flag from the controls.
  void controlsToSearch();

  // --- choices ---
  void chooseResultKind(int kind);
  void chooseConditionKind(int kind);
  // "Поиск по": the kind chosen; a property is chosen anew.
  void chooseSearchBy(int kind);
  // "Ограничить область поиска"; without the restriction the document class
  // is forgotten.
  void setRestrictArea(bool on);
  void choosePropDef(TPropDef* def);
  void chooseExternalPropDef(TExternalPropDef* def);
  // A number in the current unit follows the unit chosen.
  void chooseUnit(int index);
  void setContext(bo::BusinessObject* context, int documentClass) {
    context_ = context;
    documentClass_ = documentClass;
  }
  bo::BusinessObject* context() const { return context_; }
  int documentClass() const { return documentClass_; }
  // A size of the list; its unit control takes the unit of its entity and
  // lists the units of that unit's nature.
  void chooseSize(int index);
  // A number typed for the size follows the unit chosen.
  void chooseSizeUnit(int index);
  // The defined-size list from every definition of the catalogue.
  void fillDefinedSizes(bo::ObjectSystem& system);

  // --- the set of conditions ---
  void controlsToCondition(catalogue::TSearchCondition& c) const;
  void conditionToControls(const catalogue::TSearchCondition& c);
  void addCondition();
  // The user typed or chose a condition's value since the set last changed:
  // "Найти" adds a complete one to the set first and refuses an incomplete one.
  void markTyped() { typed_ = true; }
  bool typedConditionPending() const { return typed_ && !changeMode_ && controls.conditionKind >= 0; }
  void toggleChangeMode();
  void applyChange();
  void cancelChange();
  void deleteCondition();
  void clearConditions();
  // The file commands; a failure is said in a box, false.
  bool load(const QString& fileName, bo::ObjectSystem& system);
  bool save(const QString& fileName);

  // --- the search ---
  // Builds the filter text (and, unless searching in the found, the source
  // and navigation); false when a condition cannot be tested (said).
  bool prepareSearch();
  // Runs the whole search: the candidates read from the database in ranges
  // of 250 (in the found: the last results tested again in such ranges);
  // `step` is told after each range the candidates done and their number
  // so far and answers false to stop, keeping what the ranges done found.
  // Results (the user may see) go to found(); nothing found is said.
  void run(bo::ObjectSystem& system, const std::function<bool(int done, int total)>& step);
  bool running() const { return running_; }
  const std::vector<bo::BusinessObject*>& found() const { return found_; }
  int current() const { return current_; }
  void setCurrent(int index) { current_ = index; }
  bo::BusinessObject* currentObject() const;
  // The description pane follows the current object except for objects of
  // the external classification.
  bool descriptionShown() const { return controls.resultKind != catalogue::srClassification; }
  // The reference a found object carries (dragged, put into favourites,
  // shown in the catalogue): a sortament instance along the tree of the
  // searched kind.
  QString referenceOf(bo::BusinessObject* object) const;
  const QString& filterText() const { return filter_; }
  const QString& sourceText() const { return source_; }
  const QString& navigationText() const { return navigation_; }

 private:
  void hidePanels();
  // The units of the nature of the unit `currentID`, that one chosen.
  void fillUnits(const QString& currentID);
  // The same for the size's unit control; none without a unit.
  void fillSizeUnits(const orvando::IMUnit& current);
  double numberOf(const QString& text, bool* ok) const;

  const catalogue::WindowContext* windowContext_;
  catalogue::TSearchConditionList search_{0};
  bo::BusinessObject* context_ = nullptr;
  int documentClass_ = -1;
  bool propertyLine_ = false;
  SearchPanel panel_ = SearchPanel::None;
  bool changeMode_ = false;
  bool typed_ = false;
  int selected_ = -1;
  bool searched_ = false;
  bool running_ = false;
  QString filter_, source_, navigation_;
  std::vector<bo::BusinessObject*> found_;
  int current_ = -1;
};

// The kind of catalogue tree of an object for its reference (0 to 7), -1
// when it has none.
int ReferenceKindOf(bo::BusinessObject* object);

}  // namespace mainwindow

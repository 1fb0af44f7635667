#pragma once
// The rules of the glue editor's main window: the pair of the two trees, the
// read and edit modes, the glue list and its two switches, which commands
// are available, and the commands that write assignments. No widgets: the
// window copies this state to its controls.
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "glue_logic/GlueStore.h"
#include "glue_logic/JointProperties.h"

namespace glue {

inline constexpr int kImageMaterial = 0;
inline constexpr int kImageGroup = 2;
inline constexpr int kImageOpenGroup = 6;
inline constexpr int kImageReadMode = 8;
inline constexpr int kImageInherited = 12;
inline constexpr int kImageApplicable = 13;
inline constexpr int kImageEditMode = 21;

inline constexpr const char* kTitle = "Quillet";
inline constexpr const char* kReadModeText = "Чтение";
inline constexpr const char* kEditModeText = "Редактирование";

// An item of the glue list.
struct GlueItem {
  QString caption;          // NAME, a blank, the document's NAME (empty without one)
  qint64 glue = 0;          // sub-item 0
  qint64 assembly = 0;      // sub-item 1: for an inherited glue the ancestor pair's
  int image = -1;           // -1 the pair's own, kImageInherited inherited
  bool applicable = false;  // state image kImageApplicable
};

// What the glue commands may do now.
struct GlueCommands {
  bool add = false;            // tbAddClue, mmInsertClue, nAddClue
  bool deleteButton = false;   // tbDelClue: the pair has glue rows of its own
  bool deleteItem = false;     // mmDelClue, nDelClue
  bool details = false;        // nMatDesc, mmClueDelails
  bool detailsButton = false;  // tbInfo
  bool source = false;         // nParentInfo
  bool sourceMenu = false;     // mmParentInfo
  bool showButton = false;     // tbShowVmd
  bool showMenu = false;       // mmShowVmd
  bool usedCluePopup = false;  // nUsedClue, shown while the filter is off
};

class Form1Logic {
 public:
  explicit Form1Logic(GlueStore& store);

  GlueStore& store() const { return store_; }

  // The rows of both trees, read anew.
  const std::vector<TreeRow>& loadTrees();
  const std::vector<TreeRow>& treeRows() const { return rows_; }

  // A glue is a material: a group, even an empty one, is none.
  bool canBeGlue(qint64 id) const;
  // The first row whose NAME is `name`, case ignored.
  std::optional<qint64> rowNamed(const QString& name) const;

  // The pair of the focused nodes; the list is rebuilt.
  void setPair(qint64 first, qint64 second);
  qint64 first() const { return first_; }
  qint64 second() const { return second_; }

  bool editMode() const { return edit_; }
  void setEditMode(bool on);
  void toggleMode() { setEditMode(!edit_); }
  QString modeText() const;
  int modeImage() const { return edit_ ? kImageEditMode : kImageReadMode; }

  bool applicabilityFilter() const { return filter_; }
  void setApplicabilityFilter(bool on);
  bool inheritedGlues() const { return inherited_; }
  void setInheritedGlues(bool on);

  // Rebuilds the list for the pair and the switches; the first item is
  // selected (none in an empty list).
  void rebuild();
  const std::vector<GlueItem>& items() const { return items_; }
  std::optional<int> selected() const { return selected_; }
  void select(std::optional<int> row);

  GlueCommands commands(bool listFocused, bool gridFocused) const;

  // Assigns the chosen glue to the pair, or lifts the pair's denial of it;
  // a glue already there is said and nothing is written.
  void assignGlue(qint64 glue, const QString& name);
  const QString& lastGlueName() const { return lastGlueName_; }
  // Asks, then removes the selected glue: deletes the pair's own assignment
  // or denies an inherited glue for the pair. False when nothing changed.
  bool removeSelected();
  // The glue whose details to show; says "Не выбран клей." without one.
  std::optional<qint64> detailsGlue() const;
  // The names of the members of the selected item's assembly.
  QStringList sourceOfSelected() const;
  // The catalogue's reference to the selected glue ("0^MATERIAL:<id>").
  QString referenceOfSelected() const;

  // The user's units (from Materials) and the bus Orvando is reached on.
  void setUnits(UnitsLink units) { units_ = std::move(units); }
  const UnitsLink& units() const { return units_; }
  // The assembly whose joint properties the grid shows: sub-item 1 of the
  // selected glue, 0 without one.
  qint64 selectedAssembly() const;
  // Reads the grid rows of the assembly anew (none for 0).
  const std::vector<GridRow>& loadProperties(qint64 assembly);
  const std::vector<GridRow>& properties() const { return properties_; }
  // The copy buffer, kept for the life of the program.
  CopyBuffer& buffer() { return buffer_; }

  // The help page: in the folder of the main program's file.
  static QString HelpPage(const QString& mainExeFileName);

 private:
  void search(qint64 first, qint64 second, int image);
  std::vector<qint64> chain(qint64 id) const;

  GlueStore& store_;
  std::vector<TreeRow> rows_;
  QHash<qint64, qint64> partOf_;
  QSet<qint64> materials_;
  qint64 first_ = -1;
  qint64 second_ = -1;
  bool edit_ = false;
  bool filter_ = false;
  bool inherited_ = true;
  bool pairHasRows_ = false;
  std::vector<GlueItem> items_;
  std::optional<int> selected_;
  QString lastGlueName_;
  UnitsLink units_;
  std::vector<GridRow> properties_;
  CopyBuffer buffer_;
};

}  // namespace glue

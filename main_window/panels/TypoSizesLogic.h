#pragma once
// The typo-sizes panel's rules without widgets: its list texts, when each
// command is visible and enabled, the reference an instance gets per tree
// kind, and the message after a paste.
#include <QString>
#include <QStringList>
#include <vector>

namespace bo {
class BusinessObject;
}
namespace catalogue {
class WindowContext;
}

namespace mainwindow {

struct TSelectionEntry;

inline const QString kAllTypoSizes = QStringLiteral("sortament.typoSizeValue->orderby(itemKey)");
inline const QString kApplicableTypoSizes =
    QStringLiteral("sortamentEx->select(visible).typoSizeValue->orderby(itemKey)->asSet");
inline const QString kTypoSizeInstances = QStringLiteral(
    "sortamentEx->orderby(status)->\nselect(typoSizeValue.itemValue=varTSV.itemValue)->select(visible)");
inline const QString kTypoSizeSizes = QStringLiteral("definedSizeValue->orderby(definedSizeDef.name)");

// The text of the typo-size list shown: all or applicable, then the filter.
inline QString TypoSizeListExpression(bool applicable, const QString& clause) {
  return (applicable ? kApplicableTypoSizes : kAllTypoSizes) + clause;
}

struct PanelCommandState {
  bool visible = true;
  bool enabled = false;
};

struct TypoSizeCommandStates {
  PanelCommandState select, newSE, updateSE, deleteSE, inform, favourites, zoomPlus, zoomMinus, copy, paste,
      ability, edit, locator;
};

struct InstanceRefreshInput {
  bool callback = false;
  QStringList acceptedClasses;  // of the running automation selection; empty: any
  bool instanceCurrent = false;
  bool editing = false;
  bool linkCurrent = false;
  bool typoSizeCurrent = false;
  bool selectionTable = false;
  int rowHeight = 0;
  int minRowHeight = 0;
};
void RefreshInstanceCommands(const InstanceRefreshInput& in, TypoSizeCommandStates& s);

struct TypoSizeRefreshInput {
  bool editing = false;
  bool linkCurrent = false;
  bool linkVisible = false;
  int clipboardInstances = 0;  // of the link's sortament
};
void RefreshTypoSizeCommands(const TypoSizeRefreshInput& in, TypoSizeCommandStates& s);

// SetEditable: visibility of the editing commands and what each may do now.
void ApplyEditable(bool on, const InstanceRefreshInput& instance, const TypoSizeRefreshInput& typoSize,
                   TypoSizeCommandStates& s);

// The path of an instance's reference in a tree of that kind, outermost
// first. Where the tree would need an object the selection does not have
// (a document, a processing), the reference is the material, sortament,
// instance path of the materials tree, and `kind` says so.
std::vector<bo::BusinessObject*> InstanceReferencePath(int& kind, bo::BusinessObject* instance,
                                                       const TSelectionEntry* selection);

// The box text after pasting `m` instances onto `n` typo-sizes that made
// `copied` copies.
QString PasteMessage(int copied, int n, int m);

// What the panel's commands do to the catalogue for the link it shows:
// instances made, copied, pasted and deleted, the editors they open; the
// clipboard is the panel's context's.
class TypoSizesLogic {
 public:
  explicit TypoSizesLogic(const catalogue::WindowContext& context) : context_(context) {}
  void SetLink(bo::BusinessObject* link) { link_ = link; }
  bo::BusinessObject* Link() const { return link_; }
  // An instance needs the link's standard of technical conditions.
  bool LinkHasTU() const;
  // The typo-size commands' inputs the link gives.
  TypoSizeRefreshInput TypoSizeInput(bool editing) const;

  // A new instance of the typo-size, made by the instance editor's add
  // flow, then named by its designation, applicable and saved. False when
  // refused (the user is told): the link has no technical conditions.
  bool NewInstance(bo::BusinessObject* typoSize);
  // The instance's editor in that mode.
  static void EditInstance(bo::BusinessObject* instance, int mode);
  // Through the instance's delete confirmation, which asks; when deleted
  // it leaves the clipboard and the change is saved. True when deleted.
  bool DeleteInstance(bo::BusinessObject* instance) const;
  // The instance onto the clipboard; refused (the user is told) while the
  // link has no technical conditions.
  void CopyInstance(bo::BusinessObject* instance) const;
  // Copies the clipboard's instances onto the typo-sizes (in that order),
  // saves what was made and tells the user; the number of copies made.
  int PasteInstances(const std::vector<bo::BusinessObject*>& typoSizes);
  // The typo-size editor of the link's sortament.
  void EditTypoSizes() const;
  // The measured entity of a defined size, whose unit the user may bind;
  // empty for none.
  static QString UnitEntity(bo::BusinessObject* size);
  static void BindUnit(const QString& entity, const QString& unitID);

 private:
  const catalogue::WindowContext& context_;
  bo::BusinessObject* link_ = nullptr;
};

}  // namespace mainwindow

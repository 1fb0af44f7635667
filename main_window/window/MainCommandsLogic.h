#pragma once
// What the catalogue window's commands do, without widgets: which editor a
// command opens and in which mode, which object it makes, which level it
// opens around the editor, which delete confirmation a deletion goes
// through, cut and paste in the group trees, and saving after a command.
// It keeps the command states and the cut element, reaches the window
// through MainCommandsHost and the other windows through the window opener.
// The window runs its view commands (panels, check marks, trees) itself.
#include <QString>
#include <functional>
#include <vector>

#include "catalogue/Session.h"
#include "main_window/window/MainCommands.h"
#include "platform/ui/WindowOpener.h"

namespace bo {
class BusinessObject;
}
namespace catalogue {
class TSavedObject;
}

namespace mainwindow {

// Raised when a command's window is not registered in this program: the
// command says so instead of doing nothing.
struct NotAvailable {};

// The entry of another window; NotAvailable when this program has none.
template <class Sig>
std::function<Sig> entry(uikit::WindowEntry<Sig> name) {
  std::function<Sig> f = uikit::windowOpener().get(name);
  if (!f) throw NotAvailable{};
  return f;
}

// The box text of a command whose window is not available.
QString NotAvailableText(int command);

// What the legacy classifier library the context's dispatcher loaded allows
// now (nothing without one).
LegacyAbilities CurrentLegacyAbilities(const catalogue::WindowContext& context);

// What the commands ask of the window.
class MainCommandsHost {
 public:
  virtual ~MainCommandsHost() = default;
  // The window's current tree, -1 none.
  virtual int CurrentTree() const = 0;
  // The tree's selected node's object first, then its parents'.
  virtual std::vector<bo::BusinessObject*> NodeChain(int kind) const = 0;
  virtual QString MakeReferenceText(bo::BusinessObject* object) = 0;
  virtual bool LocateObject(const catalogue::TSavedObject& reference, bool expandLast) = 0;
  // Selects the object in the tree of that kind, expanded.
  virtual bool LocateInTree(int kind, bo::BusinessObject* object) = 0;
  // Runs `edit`, then selects `object` again under its node's parent, which
  // the editor may have re-sorted, unless the editor deleted it.
  virtual void KeepNode(bo::BusinessObject* object, const std::function<void()>& edit) = 0;
  // No node selected in the current tree.
  virtual void ClearSelection() = 0;
  virtual void CollapseTree(int kind) = 0;
  // The command update, and the update followed by saving.
  virtual void UpdateCommands() = 0;
  virtual void RefreshCommands() = 0;
};

class MainCommandsLogic : private LogicCommands {
 public:
  // The commands work on the session the window got from its opener.
  MainCommandsLogic(MainCommandsHost& host, const catalogue::Session& session)
      : host_(host), session_(session) {}

  // The command update: every command's state for the window's context.
  void Update(CommandContext context);
  const CommandStates& States() const { return states_; }
  bo::BusinessObject* CutElement() const { return cutElement_; }

  // Whether the command is run here (the others are the window's own steps).
  static bool Runs(int command);
  // Runs it; NotAvailable when its window is missing in this program,
  // veltrano::Error when the catalogue refuses.
  void Run(int command);

  // The editor of the object's class in information mode; true when the
  // window goes back to its tree afterwards.
  bool ShowInformation(bo::BusinessObject* object);
  // Shows the materials with their applicability only (or all): the display
  // mode and the visibility the user's categories give.
  void ShowOnlyApplicable(bool on);
  // Reads again what the catalogue shows, so what other users saved,
  // added or deleted appears (F5). Pending changes are saved first; those a
  // save refuses stay, never dropped by the reading. The user's place
  // afterwards: the first of `chain` (the selected object, then its
  // parents) still there, or none.
  bo::BusinessObject* ReadAgain(const std::vector<bo::BusinessObject*>& chain);
  // Saves the pending changes; a failure is told to the user.
  void Save();
  // Saves as the window closes. A failure is only traced: the program
  // saves once more as it closes the catalogue and tells the user then,
  // in one box, what could not be saved.
  void SaveAtClose();

 private:
  // The run steps the command table names.
  void AddToFavourites(int command) override;
  void Cut(int command) override;
  void Paste(int command) override;
  void ShowManager(int command) override;
  void ShowWindow(int command) override;
  void NewGroup(int command) override;
  void NewLeaf(int command) override;
  void NewSortament(int command) override;
  void NewDocument(int command) override;
  void ChangeGroup(int command) override;
  void ChangeLeaf(int command) override;
  void ChangeDocument(int command) override;
  void DeleteSelected(int command) override;
  void NewClassificationNode(int command) override;
  void NewClassificationLeaf(int command) override;
  void ChangeClassification(int command) override;
  void DeleteClassification(int command) override;
  void SearchPrototype(int command) override;
  void ApplyLegacyFilters(int command) override;
  void NotOffered(int) override {}

  std::vector<bo::BusinessObject*> selectedChain() const;
  bo::BusinessObject* selected() const;
  void locate(bo::BusinessObject* object);

  MainCommandsHost& host_;
  catalogue::Session session_;
  CommandStates states_;
  bo::BusinessObject* cutElement_ = nullptr;
  bo::BusinessObject* cutGroup_ = nullptr;
};

}  // namespace mainwindow

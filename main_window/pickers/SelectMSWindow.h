#pragma once
// The materials and sortaments window (frmSelectMS): the catalogue's
// materials, shapes, processings and document trees, in which the user
// chooses the prototype of a classification leaf: a material, or through
// the instance picker a sortament instance.
#include <QDialog>
#include <array>
#include <memory>

#include "catalogue/Session.h"
#include "main_window/pickers/SelectMSLogic.h"
#include "main_window/window/MainWindowLogic.h"

class QAction;
class QActionGroup;
class QLayout;
class QStackedWidget;
class QTimer;
class QTreeView;

namespace boviews {
class TBoldSystemHandle;
class TBoldExpressionHandle;
class TBoldListHandle;
class TBoldTreeModel;
}  // namespace boviews
namespace catalogue {
class TSavedObject;
}
namespace uikit {
class TOutlookBar;
}

namespace mainwindow {

class TfrmSelectMS : public QDialog {
  Q_OBJECT
 public:
  static constexpr int TreeCount = KindDocProc + 1;

  // The trees of the session's catalogue.
  explicit TfrmSelectMS(const catalogue::Session& session, QWidget* parent = nullptr);
  const catalogue::Session& session() const { return session_; }
  ~TfrmSelectMS() override;

  // A new use: the leaf served; the result flag cleared.
  void SetLeaf(bo::BusinessObject* leaf);
  bool Result() const { return result_; }
  bool MaterialMode() const { return materialMode_; }
  // Follows a reference in the trees; whether its first object was found
  // (when not, the warning box says so).
  bool LocateReference(const catalogue::TSavedObject& reference, bool expand);
  int CurrentTree() const { return current_; }
  void SetAbility(bool on);
  QTreeView* Tree(int kind) const { return trees_[size_t(kind)]; }
  boviews::TBoldTreeModel* TreeModel(int kind) const { return models_[size_t(kind)]; }
  const SelectMSState& State() const { return state_; }
  // Shows the tree of a kind (documents under their header).
  void ShowTree(int kind);

  uikit::TOutlookBar* OutlookBar;
  QAction *ActionSelect, *ActionCollapse, *ActionExit, *ActionSelected, *ActionOnlySE, *ActionDocMat,
      *ActionDocSort, *ActionDocTU, *ActionDocProc;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void buildActions();
  void buildOutlookBar();
  QLayout* buildButtons();
  void connectCommands();
  void buildTree(int kind, QWidget* parent);
  void applyAbility();
  void enableRoot(int kind, bool now = false);
  void headerChanged(int header);
  void refreshSelect();
  void select();
  std::vector<bo::BusinessObject*> chain(int kind) const;
  bool followPath(int kind, const std::vector<bo::BusinessObject*>& path, bool top);
  void openInstance(bo::BusinessObject* instance);

  catalogue::Session session_;
  std::unique_ptr<boviews::TBoldSystemHandle> system_;
  std::array<boviews::TBoldExpressionHandle*, TreeCount> roots_{};
  std::array<boviews::TBoldTreeModel*, TreeCount> models_{};
  std::array<QTreeView*, TreeCount> trees_{};
  std::array<bool, TreeCount> firstShowing_{};
  QActionGroup* docGroup_ = nullptr;
  QStackedWidget* docTrees_ = nullptr;
  bo::BusinessObject* leaf_ = nullptr;
  bool materialMode_ = false;
  bool result_ = false;
  bool ability_ = false;
  int current_ = KindMaterial;
  int documentKind_ = KindDocMat;
  SelectMSState state_;
  QTimer* tuTimer_ = nullptr;
};

// Chooses the prototype of a classification leaf; true when the leaf got
// its first one.
bool SelectForClassificationLeaf(bo::BusinessObject* leaf);

}  // namespace mainwindow

#pragma once
// The rules of the rights window "Фильтр по категориям" without widgets:
// the user's categories with their ticks, what "При&менить" sets and whom it
// tells, and the window's saved bounds.
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class TAdmCategory;
class TAdmUser;
namespace catalogue {
class WindowContext;
}

namespace admin {

class UserRightsLogic {
 public:
  struct Line {
    TAdmCategory* category = nullptr;
    QString text;
    bool checked = false;
  };
  // What applying a change tells the other windows.
  struct Hooks {
    std::function<void()> activateCurrentTree;
    std::function<void()> refreshFavourites;
  };

  explicit UserRightsLogic(Hooks hooks = {}) : hooks_(std::move(hooks)) {}

  void setUser(TAdmUser* user) { user_ = user; }
  TAdmUser* user() const { return user_; }

  // The user's categories sorted by text, ticked as shown.
  std::vector<Line> lines() const;
  // "Показать объекты, не отнесенные к категориям".
  bool publicChecked() const;
  static QString description(TAdmCategory* category);

  // True when a tick (in the order of lines) or the public box differs from
  // what is shown now.
  bool changed(const std::vector<Line>& ticked, bool publicTick) const;
  // "При&менить": sets the flags; with a change the main window first keeps
  // only its current tree; the favourites are refreshed in every case.
  void apply(const std::vector<Line>& ticked, bool publicTick);

  // Bounds and the memo's height under "\startup\self" in the context's
  // settings; reading stops at the first missing value and keeps what it has.
  struct Placement {
    std::optional<int> left, top, width, height, memoHeight;
  };
  static Placement readPlacement(const catalogue::WindowContext& context);
  static void writePlacement(const catalogue::WindowContext& context, const QRect& bounds, int memoHeight);

 private:
  void loadSortaments() const;

  Hooks hooks_;
  TAdmUser* user_ = nullptr;
};

}  // namespace admin

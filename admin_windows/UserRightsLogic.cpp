/*
 * Turns a user's access categories into tickable lines, compares edited ticks with the model,
 * writes them back, and keeps the window's bounds in the settings. The caller takes a snapshot
 * from lines(), edits its ticks and hands it to changed() or apply(), which compare it with the
 * live categories and not with the snapshot's old state. Without a user lines() is empty and
 * apply() does nothing. The placement functions are static and need no user.
 */
#include "admin_windows/UserRightsLogic.h"

#include <algorithm>
#include <array>

#include "catalogue/Session.h"
#include "core/BORegistry.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace admin {

namespace {
// Names pair by position with values[] in readPlacement and v[] in writePlacement; a new entry has
// to go into the same place in each.
constexpr std::array<const char*, 5> kPlacement{"frmUserRights.Left", "frmUserRights.Top",
                                                "frmUserRights.Width", "frmUserRights.Height",
                                                "frmUserRights.BoldMemo.Height"};
const QString kSettingsKey = QStringLiteral("\\startup\\self");
}  // namespace

std::vector<UserRightsLogic::Line> UserRightsLogic::lines() const {
  std::vector<Line> out;
  if (!user_) return out;
  TAdmCategoryList categories = user_->Get_categories();
  for (int i = 0; i < categories.Count(); ++i) {
    TAdmCategory* c = categories.GetItem(i);
    out.push_back({c, c->Get_QName(), c->Get_Enabled()});
  }
  // Comparison is by QString order, so it is case-sensitive and not locale-aware; lines with equal
  // text keep the order of the user's category list.
  std::stable_sort(out.begin(), out.end(), [](const Line& a, const Line& b) { return a.text < b.text; });
  return out;
}

bool UserRightsLogic::publicChecked() const { return user_ && user_->Get_EnabledPublicCategories(); }

QString UserRightsLogic::description(TAdmCategory* category) {
  return category ? QString::fromUtf8(category->Get_Description()) : QString();
}

// Lines without a category are skipped. Without a user publicChecked() is false, so a set public
// box counts as a change.
bool UserRightsLogic::changed(const std::vector<Line>& ticked, bool publicTick) const {
  if (publicTick != publicChecked()) return true;
  return std::any_of(ticked.begin(), ticked.end(),
                     [](const Line& l) { return l.category && l.checked != l.category->Get_Enabled(); });
}

// The views computed next read every sortament and its links: one read each
// instead of one per object.
void UserRightsLogic::loadSortaments() const {
  bo::PersistenceMapper* mapper = catalogue::SessionOf(user_).mapper;
  if (!mapper) return;
  mapper->loadExtent(TSortament::staticClassInfo());
  mapper->loadExtent(TSortamentMaterial::staticClassInfo());
}

void UserRightsLogic::apply(const std::vector<Line>& ticked, bool publicTick) {
  if (!user_) return;
  loadSortaments();
  // Must be worked out before the loop below: once Set_Enabled has run, the ticks equal the model
  // and a category change could no longer be seen.
  const bool change = changed(ticked, publicTick);
  if (change && hooks_.activateCurrentTree) hooks_.activateCurrentTree();
  for (const Line& l : ticked)
    if (l.category) l.category->Set_Enabled(l.checked);
  // Setting the flag twice makes everything derived from the categories be
  // computed again, even when the flag ends as it was.
  if (change) user_->Set_EnabledPublicCategories(!user_->Get_EnabledPublicCategories());
  // Example: with the flag on and publicTick true, a changed category takes the flag from true to
  // false and back to true; without a change this is the one assignment.
  user_->Set_EnabledPublicCategories(publicTick);
  if (hooks_.refreshFavourites) hooks_.refreshFavourites();
}

UserRightsLogic::Placement UserRightsLogic::readPlacement(const catalogue::WindowContext& context) {
  Placement p;
  std::optional<int>* values[] = {&p.left, &p.top, &p.width, &p.height, &p.memoHeight};
  try {
    core::TBORegistry& settings = context.settings();
    if (!settings.OpenKey(kSettingsKey, false)) return p;
    for (size_t i = 0; i < kPlacement.size(); ++i) {
      const QString name = QLatin1String(kPlacement[i]);
      // With Left and Top stored but Width missing, just those two are filled, even if Height is
      // present.
      if (!settings.ValueExists(name)) break;
      *values[i] = settings.ReadInteger(name, false, 0);
    }
  } catch (const std::exception&) {
    // Unreadable settings keep the designed bounds.
  }
  // After an exception p still holds the values read before it.
  return p;
}

void UserRightsLogic::writePlacement(const catalogue::WindowContext& context, const QRect& bounds,
                                     int memoHeight) {
  try {
    core::TBORegistry& settings = context.settings();
    settings.OpenKey(kSettingsKey, true);
    const int v[] = {bounds.x(), bounds.y(), bounds.width(), bounds.height(), memoHeight};
    for (size_t i = 0; i < kPlacement.size(); ++i) settings.WriteInteger(QLatin1String(kPlacement[i]), v[i]);
  } catch (const std::exception&) {
    // The bounds are a convenience; the window closes all the same.
  }
}

}  // namespace admin

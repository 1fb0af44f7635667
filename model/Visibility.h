#pragma once
// The process-wide inputs of the visibility rules that are not members of
// the model: the current user and the applicability display mode. The data
// module sets the user when it opens the catalogue and clears it before the
// object system closes; the main window's mode command sets the mode.
// Neither recomputes anything by itself: whoever changes them then assigns
// EnabledPublicCategories of the current user.
#include <QString>

class TAdmUser;

namespace model {

TAdmUser* CurrentUser();
void SetCurrentUser(TAdmUser* user);

bool ApplicabilityDisplayMode();
void SetApplicabilityDisplayMode(bool on);

// Access-category codes run from 1 to this; a Category text has one letter each.
inline constexpr int kCategoryCount = 32;
// The Category text of an object under no category at all: every letter "N".
const QString& NoCategory();
// The letter at a category code ("A" assigned, "T" transparent, "N" none),
// or a null char when the text has none there.
inline QChar CategoryLetterAt(const QString& category, int code) {
  return code >= 1 && code <= category.size() ? category.at(code - 1) : QChar();
}

}  // namespace model

#pragma once
// How many characters a stored text member's column takes, read from the
// business model, so a window's field refuses what its save would refuse.
#include <QStringView>

namespace catalogue {

// The column width of `className.member` (the model's default width where
// the member names none); 0 for a member the model does not store.
int StoredTextLength(QStringView className, QStringView member);

}  // namespace catalogue

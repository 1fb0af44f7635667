#pragma once
// The designation view "Обозначение экземпляра сортамента" without
// widgets: the font sizes offered and the choices remembered, the size the
// picture takes, and the instance a client's trace request names.
#include <QSize>
#include <QString>
#include <QStringList>

#include "catalogue/Session.h"

class TSortamentEx;

namespace editors {

// The font sizes offered and the choices the view remembers for the rest
// of the process (position 5, "14", upright at first).
const QStringList& ViewFontSizes();
int ViewFontSizeIndex();
bool ViewItalic();
void SetViewChoices(int fontSizeIndex, bool italic);

// The picture's size: the designation's extent, and the box's size in a
// direction that needs no scrolling (an invalid extent: the box's size).
QSize ViewPictureSize(const QSize& extent, const QSize& box);

// The sortament instance of the session's catalogue with that ObjectID, or
// null.
TSortamentEx* FindViewedInstance(const catalogue::Session& session, const QString& objectId);

}  // namespace editors

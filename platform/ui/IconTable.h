#pragma once
// Pictures by image index: each index of an image list names an icon of
// the installed freedesktop theme, or one of our own drawings where the
// theme has nothing that fits. No index gives an empty icon by mistake:
// an unknown one gives the generic document.
#include <QIcon>
#include <QString>

namespace uikit {

enum class ImageList {
  Tree,     // the catalogue trees' nodes
  Actions,  // commands and status panels
};

// The theme name or resource path for an index (tests and screenshots).
QString ImageName(ImageList list, int index);
QIcon ImageIcon(ImageList list, int index);
// A theme icon by name, null when the theme has none. A symbolic one is
// drawn in the palette's text colour, as the desktop would recolour it (its
// files are a light grey that reads as disabled), and pale when disabled.
QIcon ThemeIcon(const QString& name);
// Sets the icon theme the tables name, once per program.
void UseIconTheme();

}  // namespace uikit

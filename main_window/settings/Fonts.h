#pragma once
// The fonts of the display areas of the catalogue program, kept in the
// settings store under "\fonts\<area>". A family the system lacks is kept
// as stored; Qt substitutes another for display.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

namespace core {
class TBORegistry;
}

namespace mainwindow {

// One of the 16 colours a font may have: its name and its stored value
// (0x00BBGGRR).
struct TFontColor {
  QString name;
  int value;
};
const std::vector<TFontColor>& FontColors();
bool IsFontColor(int value);
// The stored value as a colour, and back.
QColor FontQColor(int value);

struct TTextFont {
  QFont font;
  int color = 0;
};

class TTextFontList {
 public:
  // The 13 areas, in list order; also their key names.
  static const QStringList& AreaNames();

  // Reads every area, writing the default of each missing value; a colour
  // outside the 16 reads as black.
  void LoadFonts(core::TBORegistry& registry, const QFont& defaultFont);
  // Writes the seven values of every area (the store saves its file later).
  void SaveFonts(core::TBORegistry& registry) const;
  // Throws veltrano::Error for a name that is no area.
  TTextFont& GetFont(const QString& area);
  const TTextFont& GetFont(const QString& area) const;
  int Count() const { return int(fonts_.size()); }
  TTextFont& At(int index) { return fonts_.at(index); }

 private:
  std::vector<TTextFont> fonts_;
};

}  // namespace mainwindow

/*
 * Keeps the colour palette and the fonts of the display areas, and moves those fonts between
 * memory and the settings store. LoadFonts builds one entry for each name in AreaNames, in the
 * same order, so a position in fonts_ stands for the area at that position. SaveFonts and GetFont
 * rely on this pairing, which means LoadFonts has to run before either is of use.
 */
#include "main_window/settings/Fonts.h"

#include <algorithm>

#include "core/BORegistry.h"

namespace mainwindow {

const std::vector<TFontColor>& FontColors() {
  static const std::vector<TFontColor> colors = {
      {QStringLiteral("Черный"), 0x000000},      {QStringLiteral("Малиновый"), 0x000080},
      {QStringLiteral("Зеленый"), 0x008000},     {QStringLiteral("Оливковый"), 0x008080},
      {QStringLiteral("Темно-синий"), 0x800000}, {QStringLiteral("Сиреневый"), 0x800080},
      {QStringLiteral("Бирюзовый"), 0x808000},   {QStringLiteral("Серый"), 0x808080},
      {QStringLiteral("Серебристый"), 0xC0C0C0}, {QStringLiteral("Красный"), 0x0000FF},
      {QStringLiteral("Травяной"), 0x00FF00},    {QStringLiteral("Желтый"), 0x00FFFF},
      {QStringLiteral("Синий"), 0xFF0000},       {QStringLiteral("Розовый"), 0xFF00FF},
      {QStringLiteral("Голубой"), 0xFFFF00},     {QStringLiteral("Белый"), 0xFFFFFF},
  };
  return colors;
}

bool IsFontColor(int value) {
  const auto& c = FontColors();
  return std::any_of(c.begin(), c.end(), [value](const TFontColor& f) { return f.value == value; });
}

// The lowest byte is red, the middle one green, the highest blue: 0x000080 gives QColor(128, 0,
// 0), a dark red.
QColor FontQColor(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

const QStringList& TTextFontList::AreaNames() {
  // These strings are key names as well as captions, so rewording one makes LoadFonts look under a
  // new key. Their order sets the row numbers of fonts_.
  static const QStringList names = {
      QStringLiteral("Объекты вкладки Материалы"),
      QStringLiteral("Объекты вкладки Формы"),
      QStringLiteral("Объекты вкладки Обработки"),
      QStringLiteral("Документы на материалы"),
      QStringLiteral("Документы на сортаменты"),
      QStringLiteral("Документы на технические условия"),
      QStringLiteral("Документы на обработки"),
      QStringLiteral("Панель свойств"),
      QStringLiteral("Типоразмеры"),
      QStringLiteral("Определяемые размеры"),
      QStringLiteral("Экземпляры сортаментов"),
      QStringLiteral("Избранное"),
      QStringLiteral("Панель параметров объекта"),
  };
  return names;
}

namespace {
QString areaKey(const QString& area) { return QStringLiteral("\\fonts\\") + area; }
}  // namespace

void TTextFontList::LoadFonts(core::TBORegistry& registry, const QFont& defaultFont) {
  // Loading again replaces the list; without this the positions would no longer match AreaNames.
  fonts_.clear();
  for (const QString& area : AreaNames()) {
    TTextFont f;
    registry.OpenKey(areaKey(area), true);
    f.font.setFamily(registry.ReadString(QStringLiteral("name"), true, defaultFont.family()));
    // setPointSize needs a size above zero, while a default font sized in pixels reports -1; the
    // lower bound turns that into 1.
    f.font.setPointSize(
        std::max(1, registry.ReadInteger(QStringLiteral("size"), true, defaultFont.pointSize())));
    f.color = registry.ReadInteger(QStringLiteral("color"), true, 0);
    // This corrects the copy in memory; SaveFonts later writes the corrected value.
    if (!IsFontColor(f.color)) f.color = 0;
    f.font.setBold(registry.ReadBool(QStringLiteral("bold"), true, defaultFont.bold()));
    f.font.setItalic(registry.ReadBool(QStringLiteral("italic"), true, defaultFont.italic()));
    f.font.setUnderline(registry.ReadBool(QStringLiteral("underline"), true, defaultFont.underline()));
    f.font.setStrikeOut(registry.ReadBool(QStringLiteral("strikeout"), true, defaultFont.strikeOut()));
    fonts_.push_back(f);
  }
}

void TTextFontList::SaveFonts(core::TBORegistry& registry) const {
  for (size_t i = 0; i < fonts_.size(); ++i) {
    const TTextFont& f = fonts_[i];
    // An empty list writes nothing, since the loop runs over fonts_ and not over the names.
    registry.OpenKey(areaKey(AreaNames().at(int(i))), true);
    registry.WriteString(QStringLiteral("name"), f.font.family());
    registry.WriteInteger(QStringLiteral("size"), f.font.pointSize());
    registry.WriteInteger(QStringLiteral("color"), f.color);
    registry.WriteBool(QStringLiteral("bold"), f.font.bold());
    registry.WriteBool(QStringLiteral("italic"), f.font.italic());
    registry.WriteBool(QStringLiteral("underline"), f.font.underline());
    registry.WriteBool(QStringLiteral("strikeout"), f.font.strikeOut());
  }
}

TTextFont& TTextFontList::GetFont(const QString& area) {
  const int i = AreaNames().indexOf(area);
  // The second test catches a valid area name asked for before LoadFonts has filled the list.
  if (i < 0 || i >= int(fonts_.size())) throw veltrano::Error(QStringLiteral("no font area %1").arg(area));
  return fonts_[i];
}

const TTextFont& TTextFontList::GetFont(const QString& area) const {
  // The cast changes nothing, because the other overload only looks the entry up.
  return const_cast<TTextFontList*>(this)->GetFont(area);
}

}  // namespace mainwindow

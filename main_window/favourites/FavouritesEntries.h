#pragma once
// Entries of the favourites, clipboard, settings, tools and value-input
// windows, for callers that do not link main_window (header only).
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>

class QMenu;

namespace mainwindow {

// Drags that carry an object for the favourites put its reference text
// under this type.
inline const QString kReferenceMimeType = QStringLiteral("application/x-veltrano-reference");

// The favourites window that lives beside the main window (created on first
// use, parent given the first time); the main window docks it.
inline const QString kFavouritesWindow = QStringLiteral("FavouritesWindow");
using FavouritesWindowEntry = QWidget*(QWidget* parent);
// The favourites shown modally over `owner`.
inline const QString kShowFavourites = QStringLiteral("ShowFavourites");
using ShowFavouritesEntry = void(QWidget* owner);
// The automation picker: the reference text chosen, empty when none.
inline const QString kSelectFromFavourites = QStringLiteral("SelectFromFavourites");
using SelectFromFavouritesEntry = QString(WId client);
// Adds an object (its reference text) to the current favourites folder.
inline const QString kAddToFavourites = QStringLiteral("AddToFavourites");
using AddToFavouritesEntry = void(const QString& reference);

// The settings dialog; `accepted` runs after an OK close with whether the
// leading-prefix option changed.
inline const QString kShowSetup = QStringLiteral("ShowSetup");
using ShowSetupEntry = void(std::function<void(bool prefixChanged)> accepted);
// The font and colour of a display area ("Избранное", "Панель свойств", ...).
inline const QString kDisplayFont = QStringLiteral("DisplayFont");
using DisplayFontEntry = QFont(const QString& area, QColor* color);
// Fills the main window's menu "Инструменты" with the tool entries and shows
// it only while there is one.
inline const QString kShowTools = QStringLiteral("ShowTools");
using ShowToolsEntry = void(QMenu* menu);

// The clipboard contents window.
inline const QString kShowClipBoard = QStringLiteral("ShowClipBoard");
using ShowClipBoardEntry = void();

// A one-line value: "caption~label" or a label alone; true and the value
// replaced only when the user accepted.
inline const QString kInputString = QStringLiteral("InputString");
using InputStringEntry = bool(const QString& prompt, QString& value, bool emptyAllowed);

// Registers the entries above.
void RegisterFavouritesEntries();

}  // namespace mainwindow

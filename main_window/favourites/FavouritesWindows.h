#pragma once
// The entry functions of the favourites (window_entries/MainWindowEntries.h):
// each works on the catalogue session its opener hands over.
#include <QString>
#include <QWidget>

#include "catalogue/Session.h"

namespace bo {
class BusinessObject;
}

namespace mainwindow {

// The window beside the main window, made on first use with `parent`.
QWidget* FavouritesBeside(const catalogue::Session& session, QWidget* parent);
// Whether the window beside handed its selected node over to "Выбрать" (its
// own "Выбрать" ran), and that node's reference text; taken once.
bool FavouritesHandOver(QString* reference);
// The window beside, when made: whether a node refers to the object; its
// nodes read again and shown.
bool FavouritesHold(bo::BusinessObject* object);
void RefreshFavourites();
void ShowFavourites(const catalogue::Session& session, QWidget* owner);
QString SelectFromFavourites(const catalogue::Session& session, WId client);
void AddToFavourites(const catalogue::Session& session, const QString& reference);

}  // namespace mainwindow

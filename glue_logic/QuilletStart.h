#pragma once
// The glue editor's start: it asks the running Materials (the bus starts it
// when it does not run) where its catalogue is and in which units the user
// works, and opens that catalogue through the alias store as Materials does.
#include <QDBusConnection>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

#include "automation/client/PellundClient.h"

namespace glue {

inline constexpr const char* kConnection = "dtBase";

// What the start learns and holds for the run.
struct CatalogueLink {
  automation::IPellundProvider provider;
  QString alias;
  QString mainExeFileName;
  QList<QPair<QString, QString>> userUnits;  // nature ID = unit ID
  QSqlDatabase db;
  QDBusConnection bus{QString()};  // the bus Materials and Orvando are reached on
};

// Joins Materials and opens its catalogue as the connection kConnection.
// Throws veltrano::Error with one sentence for the user.
CatalogueLink ConnectToMaterials(const QDBusConnection& bus = QDBusConnection::sessionBus());

// Opens the catalogue of an alias; a login serves a server alias only. An
// alias that leads to no catalogue is refused, and no file is made for it.
QSqlDatabase OpenCatalogue(const QString& alias, const QString& user, const QString& password);

}  // namespace glue

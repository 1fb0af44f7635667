#pragma once
// A private bus with Orvando registered on it, and the settings that pick
// its database.
#include <gtest/gtest.h>
#include <QString>

#include "platform/com/testing/PrivateBus.h"
#include "units_server/client/OrvandoClient.h"

namespace orvandotest {

// Identifiers from data/units/units.json.
inline const QString kLength = "V6C279BD4B4B24246A12A4C1EC3D94A0D";      // Длина
inline const QString kMetre = "V689DA594A71A4B2FBF96E4FDC38E780F";       // метр (basic)
inline const QString kMillimetre = "V3307750B722646E4A5C22E5AE79DBFFC";  // мм
inline const QString kKilometre = "VDEA6A5798237407A90D3130ACE8D82AC";   // км
inline const QString kLinearSize = "V034A82C31C6C44CC823E2851EB26E413";  // Линейный размер
inline const QString kThickness = "VD365431448F449839ED0BB225A7754C5";  // Толщина (under Линейный размер)

class OrvandoBus : public ::testing::Test {
 protected:
  void SetUp() override;
  // configOrvando.xml with the database kind (1: the shipped database).
  void writeSettings(int measurement);
  // aliases.ini of the server defining the alias as that SQLite file.
  void defineAlias(const QString& alias, const QString& file);
  orvando::IOrvando create() { return orvando::IOrvando::Create(client); }
  bool serverRuns();
  bool waitServerGone();
  // The identifier of the unit or nature with that name, through the server.
  QString unitNamed(const orvando::IOrvando& server, const QString& name);

  comtest::PrivateBus bus;
  QDBusConnection client{QString()};
};

}  // namespace orvandotest

#pragma once
// What the units server and its clients share: class and interface
// identifiers, and the plain data of an item that travels with every reply
// that hands out an item, so that reading it costs no further call.
#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>

#include "platform/com/Names.h"

namespace orvando {

// The server's short name: bus name "org.veltrano.Orvando".
inline QString serverName() { return QStringLiteral("Orvando"); }

struct CoClass {
  const char* name;   // coclass
  const char* clsid;  // in braces
  const char* iface;  // interface name without the prefix
  const char* iid;
};

// The seven classes, in the order of the type library.
inline constexpr CoClass kCoOrvando{"CoOrvando", "{A3B8878E-BE22-45EE-ACA5-E50AE15E3AC4}", "Orvando.IOrvando",
                                    "{40951ECE-85D2-4481-B07F-F74B74AF5C72}"};
inline constexpr CoClass kCoMNature{"CoMNature", "{AD8E3CD3-A2A0-4C8E-B144-F751BF18E8F3}", "Orvando.IMNature",
                                    "{AB743B6D-0EF3-48F5-A0DD-128391B4E1FE}"};
inline constexpr CoClass kCoMNatureCol{"CoMNatureCol", "{C5110DC5-B99F-44FF-BB80-60432E490C84}",
                                       "Orvando.IMNatureCol", "{B0E2637E-AABE-4B13-8A01-8CEEB37D7F2A}"};
inline constexpr CoClass kCoMUnit{"CoMUnit", "{6F31B655-0E5B-4BDB-B8BA-D760FDDB175C}", "Orvando.IMUnit",
                                  "{D25FAF4A-FDBD-4533-9ABE-873E18491670}"};
inline constexpr CoClass kCoMUnitCol{"CoMUnitCol", "{9D53B224-EA94-41EE-B7C9-F207911BAA4B}",
                                     "Orvando.IMUnitCol", "{F7988A83-071B-4786-ACFD-40A609AA23D7}"};
inline constexpr CoClass kCoMEntity{"CoMEntity", "{D6D6FF9A-19F0-4A35-BD5A-B1CE5F4A9789}", "Orvando.IMEntity",
                                    "{40A60AE3-F19F-43C6-9356-F24F2D7B18B6}"};
inline constexpr CoClass kCoMEntityCol{"CoMEntityCol", "{842A24DC-0333-4A7E-AB8E-28256B7E18B9}",
                                       "Orvando.IMEntityCol", "{87B1714A-04DF-4F1B-813E-CBFB07C89479}"};
// Type library of the server, kept for traceability.
inline constexpr char kLibId[] = "{9766AF80-B551-4CCE-88B5-F05E10EFFB81}";

inline QString progId(const CoClass& c) { return QStringLiteral("Orvando.") + QLatin1String(c.name); }
inline QString interfaceOf(const CoClass& c) { return com::interfaceName(QLatin1String(c.iface)); }

// Plain data of a nature, entity or unit: D-Bus struct (sssssidss). Natures
// and entities fill the first three fields; an empty item answers "", -1,
// 1.0 and "".
struct ItemData {
  QString ID;
  QString Name;
  QString Description;
  QString Designation;
  QString okeiIntDesignation;
  int okeiCode = -1;
  double FromBasicFactor = 1.0;
  QString FromBasicFormula;
  QString ToBasicFormula;
  bool operator==(const ItemData&) const = default;
};
using ItemDataList = QList<ItemData>;

inline QDBusArgument& operator<<(QDBusArgument& a, const ItemData& d) {
  a.beginStructure();
  a << d.ID << d.Name << d.Description << d.Designation << d.okeiIntDesignation << d.okeiCode
    << d.FromBasicFactor << d.FromBasicFormula << d.ToBasicFormula;
  a.endStructure();
  return a;
}
inline const QDBusArgument& operator>>(const QDBusArgument& a, ItemData& d) {
  a.beginStructure();
  a >> d.ID >> d.Name >> d.Description >> d.Designation >> d.okeiIntDesignation >> d.okeiCode >>
      d.FromBasicFactor >> d.FromBasicFormula >> d.ToBasicFormula;
  a.endStructure();
  return a;
}

// Registers the D-Bus types above, for the server, which sends them; a
// client reads them from the reply's QDBusArgument without registering.
void registerOrvandoTypes();

}  // namespace orvando

Q_DECLARE_METATYPE(orvando::ItemData)
Q_DECLARE_METATYPE(orvando::ItemDataList)

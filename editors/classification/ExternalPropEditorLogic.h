#pragma once
// The value editor "Редактирование значения" of an outside classification
// without widgets: a number in a unit of its nature (converted when the
// unit changes and back to the definition's own unit at OK), an
// enumeration item, or a text; typed values checked by the outside
// classifier when the definition asks for it; saving on OK.
#include <QDBusConnection>
#include <QList>
#include <QString>
#include <functional>

class TExternalProp;
namespace catalogue {
class WindowContext;
}

namespace editors {

struct ExternalUnit {
  QString id;
  QString designation;
};

// What the editor asks the units-of-measure server.
struct ExternalUnits {
  // The units of the nature of the unit with that identifier (empty when
  // the server does not know it).
  std::function<QList<ExternalUnit>(const QString& unitID)> unitsOfNature;
  // A value from one unit into another.
  std::function<double(const QString& fromUnitID, const QString& toUnitID, double value)> convert;
};
// The server on the connection, asked on each use; no answer gives no
// units and converts nothing.
ExternalUnits ServerUnits(const QDBusConnection& connection = QDBusConnection::sessionBus());

class ExternalPropEditorLogic {
 public:
  // The outside classifier checking typed values is the context's
  // dispatcher's.
  ExternalPropEditorLogic(TExternalProp* property, bool attributeLabel, ExternalUnits units,
                          const catalogue::WindowContext& context);

  TExternalProp* property() const { return property_; }
  // 0 number, 1 enumeration, 2 text.
  int type() const { return type_; }
  QString fieldLabel() const;
  QString definitionName() const;
  // The text the value edit starts with.
  QString initialText() const;

  // The enumeration's items and the one shown now (-1: none).
  QStringList enumTexts() const;
  int initialEnumIndex() const;

  // The units of the definition's current unit's nature, the one selected,
  // and whether they show at all.
  bool unitShown() const { return !currentUnit_.isEmpty(); }
  const QList<ExternalUnit>& units() const { return units_; }
  int unitIndex() const;
  // The user picked another unit: the typed number in that unit (a text
  // that reads as no number stays as typed).
  QString changeUnit(int index, const QString& typed);

  // The typed value: whether OK may be pressed, and the refusal to show.
  struct Check {
    bool accepted = true;
    QString error;  // the outside classifier's reason, empty when none
  };
  Check check(const QString& typed) const;

  // OK: the value written, then the pending changes saved. False (nothing
  // written) when the value is refused.
  bool ok(const QString& typed, int enumIndex);

 private:
  const catalogue::WindowContext& context_;
  TExternalProp* property_;
  bool attributeLabel_;
  ExternalUnits unitsSource_;
  int type_ = 2;
  QString originalUnit_;
  QString currentUnit_;
  QList<ExternalUnit> units_;
};

}  // namespace editors

#pragma once
// Process-wide state shared by windows and request handlers, and the named
// settings kept in the catalogue database.
#include <QString>
#include <QStringList>

namespace core {

// Names of the connected automation clients.
QStringList& ClientNames();
// Model class names an automation client allows in an interactive selection;
// empty means every class.
QStringList& SelectableClasses();
bool IsSelectableClass(const QString& className);
// The category string of a new object: 32 letters "N".
QString DefaultCategoryString();

// Named settings: items of one list whose texts are the name, "~" and the
// value. The catalogue fills this interface with the enumeration items of
// its "Variables" definition.
class TVariableItems {
 public:
  virtual ~TVariableItems() = default;
  virtual int Count() const = 0;
  virtual QString ItemValue(int index) const = 0;
  virtual void SetItemValue(int index, const QString& text) = 0;
  virtual void AddItem(const QString& text) = 0;
};

// Settings are found by their name literally (the name, then "~"), never as
// a pattern. A missing setting is added with the default.
QString ReadVariable(TVariableItems& items, const QString& name, const QString& defaultValue);
int ReadIntVariable(TVariableItems& items, const QString& name, int defaultValue);
// The integer stored (callers treat non-zero as true).
int ReadBoolVariable(TVariableItems& items, const QString& name, bool defaultValue);
// Values are stored upper-cased.
void WriteVariable(TVariableItems& items, const QString& name, const QString& value);
void WriteIntVariable(TVariableItems& items, const QString& name, int value);
void WriteBoolVariable(TVariableItems& items, const QString& name, bool value);

// The setting of the leading prefix of designation fields (default 1).
inline constexpr char DesignationPrefixSetting[] = "{8EC688ED-3FE1-4938-9EC8-874F90B82118}";

}  // namespace core

#include "core/SharedServices.h"

namespace core {
namespace {

int findItem(const TVariableItems& items, const QString& name) {
  const QString head = name + QLatin1Char('~');
  for (int i = 0; i < items.Count(); ++i)
    if (items.ItemValue(i).startsWith(head)) return i;
  return -1;
}

}  // namespace

QStringList& ClientNames() {
  static QStringList names;
  return names;
}

QStringList& SelectableClasses() {
  static QStringList names;
  return names;
}

bool IsSelectableClass(const QString& className) {
  return SelectableClasses().isEmpty() || SelectableClasses().contains(className);
}

QString DefaultCategoryString() { return QString(32, QLatin1Char('N')); }

QString ReadVariable(TVariableItems& items, const QString& name, const QString& defaultValue) {
  const int i = findItem(items, name);
  if (i < 0) {
    items.AddItem(name + QLatin1Char('~') + defaultValue);
    return defaultValue;
  }
  const QString text = items.ItemValue(i);
  return text.mid(text.indexOf(QLatin1Char('~')) + 1, 255);
}

int ReadIntVariable(TVariableItems& items, const QString& name, int defaultValue) {
  bool ok = false;
  const int v = ReadVariable(items, name, QString::number(defaultValue)).trimmed().toInt(&ok);
  return ok ? v : defaultValue;
}

int ReadBoolVariable(TVariableItems& items, const QString& name, bool defaultValue) {
  return ReadIntVariable(items, name, defaultValue ? 1 : 0);
}

void WriteVariable(TVariableItems& items, const QString& name, const QString& value) {
  const QString text = name + QLatin1Char('~') + value.toUpper();
  const int i = findItem(items, name);
  if (i < 0)
    items.AddItem(text);
  else
    items.SetItemValue(i, text);
}

void WriteIntVariable(TVariableItems& items, const QString& name, int value) {
  WriteVariable(items, name, QString::number(value));
}

void WriteBoolVariable(TVariableItems& items, const QString& name, bool value) {
  WriteVariable(items, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace core

#pragma once
// The classes an automation client accepts in its next external selection
// ("avclasses" "set"), process-wide until the next "set". Empty: any class.
// The main window reads it to offer "Выбрать" only for those classes.
#include <QStringList>

namespace catalogue {

const QStringList& AvailableClasses();
void SetAvailableClasses(const QStringList& classIds);
// Whether the class id (any case) may be chosen: the list is empty or holds it.
bool IsClassAvailable(const QString& classId);

}  // namespace catalogue

#pragma once
// Shared tables of the request handlers: class identifiers, their display
// names, the marker of a missing required attribute, and the response
// error codes with their texts.
#include <QString>
#include <QStringList>

namespace automation {

// Lower-case class identifiers, in the order the answers list them.
const QStringList& ClassIdTable();
const QStringList& NewObjectClassTable();
const QStringList& SetPropertyClassTable();
const QStringList& GroupClassTable();
// One display name per entry of ClassIdTable, in its order.
const QStringList& ClassDisplayNames();

// What ReadRequestAttribute gives for a required attribute that is missing.
inline constexpr char AbsentMarker[] = "{B4CC4779-27C2-4B66-A50C-952CBF111C74}";

// Whether the text, lower-cased, is an entry of ClassIdTable.
bool IsKnownClassID(const QString& text);

// Response error codes. The call itself succeeds; the client reads the code.
enum ErrorCode {
  ErrUnknownClass = 1,
  ErrObjectNotFound = 2,
  ErrMissingAttribute = 3,
  ErrBadValue = 4,
  ErrDuplicates = 5,
  ErrNoTUDocument = 6,
  ErrEmptyAttribute = 7,
  ErrNoMatchedObject = 8,
  ErrSearchConditions = 9,
  // A request that no handler and no dispatcher answered.
  ErrUnknownAction = 10,
  // A units request while the units server cannot answer it (none, or one
  // without its database).
  ErrUnitsServer = 11,
  // The catalogue's database failed while answering; the text gives its cause.
  ErrDatabase = 12,
  // A request that would change the catalogue or open an editor while a
  // dialog or a transaction level is open; nothing was changed.
  ErrDialogOpen = 13,
  // A save met other users' saved changes: what they refuse was taken back
  // (or, for values they changed, read again) and the text says which.
  ErrSaveConflict = 14,
};

namespace rs {
inline constexpr char UnknownClass[] = "%s. Неизвестный класс \"%s\"";
inline constexpr char ObjectNotFound[] = "%s. Объект класса \"%s\" с идентификатором \"%s\" не существует";
inline constexpr char MissingAttribute[] = "%s. Отсутствует атрибут \"%s\"";
inline constexpr char BadAttributeValue[] = "%s. \"%s\" - недопустимое значение атрибута \"%s\"";
inline constexpr char Duplicates[] = "Дубликаты недопустимы !";
inline constexpr char NoTUDocument[] = "Отсутствует документ на ТУ !";
inline constexpr char EmptyAttribute[] = "Атрибут \"%s\" должен иметь непустое значение";
inline constexpr char NoMatchedObject[] = "Отсутствует сопоставленный объект";
inline constexpr char SearchConditions[] = "Ошибка задания условий поиска";
inline constexpr char BadSearchValue[] =
    "Ошибка задания условий поиска: условие %s, \"%s\" - недопустимое значение атрибута \"%s\"";
inline constexpr char DatabaseFailure[] = "Ошибка базы данных: %s";
inline constexpr char DatabaseLocked[] =
    "Справочник занят другим сеансом: он держит блокировку базы данных дольше %s с. Запрос не выполнен, "
    "повторите его позже";
inline constexpr char RequestWaits[] =
    "%s. Справочник занят другим запросом, который ждёт ответа сервера единиц измерения: запрос не "
    "выполнен, повторите его позже";
inline constexpr char DialogOpen[] =
    "%s. В справочнике открыто диалоговое окно: запрос не выполнен, повторите его после закрытия окна";
inline constexpr char UnknownAction[] = "%s. Неизвестный запрос";
inline constexpr char NoUnitsServer[] = "Сервер единиц измерения недоступен";
inline constexpr char UnitsServerState[] = "Сервер единиц измерения не готов (состояние %s): %s";
inline constexpr char UnitsDatabaseNotOpen[] = "не удалось открыть базу данных единиц измерения";
inline constexpr char UnitsSystemNotActive[] = "не удалось активировать объектную систему единиц измерения";
inline constexpr char UnitsStateUnknown[] = "неизвестное состояние";
inline constexpr char DefaultClientName[] = "Неизвестное приложение";
}  // namespace rs

}  // namespace automation

#pragma once
// The user's words for a save that other users' changes refused: objects by
// their kind and display name, members by their captions, never by
// internal class names or numbers where a name can be had.
#include <QString>

namespace bo {
class BusinessObject;
class PersistenceMapper;
class SaveConflict;
}  // namespace bo

namespace catalogue {

namespace rs {
inline constexpr char ConflictNotSaved[] =
    "Изменения не сохранены: их не принимают изменения других пользователей.";
inline constexpr char ConflictChanged[] = "%s: поле «%s» изменено другим пользователем.";
inline constexpr char ConflictDeletedChanged[] =
    "%s: удалить нельзя — другой пользователь изменил поле «%s» после того, как объект был прочитан.";
inline constexpr char ConflictVanished[] = "%s: объект удалён другим пользователем.";
inline constexpr char ConflictDeletionRefused[] =
    "%s: удалить нельзя — другой пользователь сохранил ссылку на этот объект: %s, поле «%s».";
inline constexpr char ConflictTargetMissing[] =
    "%s: поле «%s» ссылается на объект, удалённый другим пользователем: %s.";
inline constexpr char ConflictDuplicate[] =
    "%s: другой пользователь уже задал это значение, прочитано его значение.";
inline constexpr char ConflictMore[] = "… и ещё %d";
inline constexpr char ConflictQuestion[] =
    "Часть изменений сохранить нельзя:||%s||||Отказаться от этих изменений и сохранить остальные?";
inline constexpr char ConflictRestSaved[] = "Эти изменения отменены, остальные сохранены.";
inline constexpr char ConflictTakenBack[] =
    "Часть изменений сохранить нельзя:||%s||||Эти изменения отменены, остальные сохранены.";
// The same when the save came before an action, which was not done.
inline constexpr char ConflictTakenBackBeforeAction[] =
    "Часть изменений сохранить нельзя:||%s||||Эти изменения отменены, остальные сохранены. Запрошенное "
    "действие не выполнено: повторите его.";
inline constexpr char ConflictReadAgain[] =
    "Эти объекты прочитаны заново из базы данных: ваши несохранённые изменения в них отменены, их можно "
    "изменить снова.";
inline constexpr char SomeObject[] = "Объект";
inline constexpr char DatabaseRefusedSave[] = "База данных не приняла изменения: ";
}  // namespace rs

// "Материал «Сталь 45»"; a property value by its property and its object
// ("Значение свойства «Плотность» (Материал «Сталь 45»)"); the kind alone
// with the number when the object has no name.
QString ObjectTitle(const bo::BusinessObject* object);
// The kind of object as the user knows it ("Группа материалов").
QString ClassCaption(const QString& className);
// The caption of a stored member ("Наименование", "Группа").
QString MemberCaption(const QString& member);
// One line per refused change (ten at most, then how many more). A row
// this program never read is read through `mapper` for its name.
QString ConflictLines(const bo::SaveConflict& conflict, bo::PersistenceMapper* mapper);
// The message of a refused save: the heading and the lines.
QString ConflictMessage(const bo::SaveConflict& conflict, bo::PersistenceMapper* mapper);
// The question whether to take the refused changes back and save the rest.
QString ConflictQuestion(const bo::SaveConflict& conflict, bo::PersistenceMapper* mapper);

}  // namespace catalogue

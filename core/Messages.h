#pragma once
// The message catalogue of the core services, the message boxes every window
// uses (raised through uikit::uiService(), which needs no widgets), the queue
// of messages that arise before a window can show them, and the captions of
// the edit modes. Helpers that touch widgets are in core/widgets/.
#include <QString>
#include <QStringList>

#include "core/Version.h"

namespace core {

// Catalogue texts. "||" stands for a line break (see FixLineBreaks); "%s" and
// "%d" are filled by FormatMsg after the line breaks are fixed.
namespace rs {
inline constexpr char BoxCaption[] = "Вермодан";
inline constexpr char ApplicationTitle[] = "Вермодан " VELTRANO_VERSION;
inline constexpr char BaseAliasName[] = "Materials";
inline constexpr char ConfigFileName[] = "config.xml";
inline constexpr char ConvertError[] = "Ошибка конвертации \"%s\" -> \"%s\"";
inline constexpr char DamagedConfig[] =
    "Не найден или поврежден файл конфигурации \"%s\".\nСоздан новый\n\"%s\"";
inline constexpr char DamagedConfigKept[] = "Прежний файл сохранен как \"%s\".";
inline constexpr char ConfigNotSaved[] = "Не удалось сохранить файл настроек \"%s\":||%s";
inline constexpr char ConfirmDeleteNamed[] = "Удалить \"%s\" ?";
inline constexpr char ConfirmDeletePlain[] = "Удалить ?";
inline constexpr char ConfirmDeleteObject[] = "Удалить объект";
inline constexpr char EditLengthRange[] = "Количество символов должно лежать в диапазоне %d - %d";
inline constexpr char EditLengthLimit[] = "Количество символов не должно превышать %d";
inline constexpr char UnitsServerInitFailed[] = "Ошибка инициализации сервера единиц измерения";
inline constexpr char DiscardChanges[] = "Отказываетесь от внесенных изменений ?";
inline constexpr char FormulaError[] = "Ошибка в формуле";
inline constexpr char BadNumber[] = "Ошибочное число.";
inline constexpr char HelpPageMissing[] = "Не найдена страница справки \"%s\".";
inline constexpr char HelpPageNotOpened[] = "Не удалось открыть страницу справки \"%s\".";
// Ten letters "я": marks document names, removed for display.
inline constexpr char NameMarker[] = "яяяяяяяяяя";
// A yes/no value as shown.
inline constexpr char Yes[] = "Да";
inline constexpr char No[] = "Нет";
}  // namespace rs

// A catalogue text with its line breaks fixed.
QString Msg(const char* text);

// Every "||" replaced by a line feed.
QString FixLineBreaks(const QString& text);

// Fills "%s" and "%d" in order with the arguments in one pass ("%%" gives
// "%"), so that an argument containing "%s" is never filled again.
QString FormatMsg(const QString& format, const QStringList& args);

// Message boxes; flags and answers as uikit::BoxFlags / uikit::BoxAnswer.
// The caption is the catalogue text "Вермодан".
int ShowMessageBox(const QString& text, int flags);
void ShowError(const QString& text);
void ShowInfo(const QString& text);
// An empty caption means the caption of ShowMessageBox.
bool AskYesNo(const QString& text, const QString& caption = {});
bool AskWarningYesNo(const QString& text, const QString& caption = {});
int AskWarning(const QString& text, const QString& caption = {});
bool ConfirmDelete(const QString& name, const QString& caption = {});
bool ConfirmDeleteObject(const QString& name, const QString& caption = {});

// Deferred messages: shown newest first by ShowDeferredMessages.
struct DeferredMessage {
  QString text;
  int flags = 0;
};
void AddDeferredMessage(const QString& text, int flags);
void ShowDeferredMessages();
void ClearDeferredMessages();
QList<DeferredMessage> DeferredMessages();
// Edit modes of the editor dialogs and their captions.
enum EditMode { EditAdd = 0, EditChange = 1, EditInfo = 2, EditDelete = 3, EditSelect = 4 };
const QStringList& EditModeCaptions();
// The caption of the mode; empty for a number outside 0..4.
QString EditModeCaption(int mode);

// Whether the text, trimmed of blanks and control characters, has a length
// within [minimum, maximum]; with warn, a failure is shown in a warning box.
bool CheckEditLength(const QString& text, int minimum, int maximum, bool warn);

}  // namespace core

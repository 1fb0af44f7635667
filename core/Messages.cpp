#include "core/Messages.h"

#include "platform/ui/UiService.h"

namespace core {
namespace {

QList<DeferredMessage>& queue() {
  static QList<DeferredMessage> list;
  return list;
}

QString captionOr(const QString& caption) { return caption.isEmpty() ? Msg(rs::BoxCaption) : caption; }

}  // namespace

QString Msg(const char* text) { return FixLineBreaks(QString::fromUtf8(text)); }

QString FixLineBreaks(const QString& text) {
  QString out = text;
  out.replace(QStringLiteral("||"), QStringLiteral("\n"));
  return out;
}

QString FormatMsg(const QString& format, const QStringList& args) {
  QString out;
  out.reserve(format.size());
  auto next = args.begin();
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == '%' && i + 1 < format.size()) {
      const QChar k = format[i + 1];
      if (k == '%') {
        out += '%';
        ++i;
        continue;
      }
      if ((k == 's' || k == 'd') && next != args.end()) {
        out += *next++;
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

int ShowMessageBox(const QString& text, int flags) {
  return uikit::uiService().messageBox(Msg(rs::BoxCaption), text, flags);
}

void ShowError(const QString& text) { ShowMessageBox(text, uikit::BoxIconError); }
void ShowInfo(const QString& text) { ShowMessageBox(text, uikit::BoxIconInformation); }

bool AskYesNo(const QString& text, const QString& caption) {
  return uikit::uiService().messageBox(captionOr(caption), text, uikit::BoxIconQuestion | uikit::BoxYesNo) ==
         uikit::AnswerYes;
}

int AskWarning(const QString& text, const QString& caption) {
  return uikit::uiService().messageBox(captionOr(caption), text, uikit::BoxIconWarning | uikit::BoxYesNo);
}

bool AskWarningYesNo(const QString& text, const QString& caption) {
  return AskWarning(text, caption) == uikit::AnswerYes;
}

bool ConfirmDelete(const QString& name, const QString& caption) {
  const QString text =
      name.isEmpty() ? Msg(rs::ConfirmDeletePlain) : FormatMsg(Msg(rs::ConfirmDeleteNamed), {name});
  return AskYesNo(text, caption);
}

bool ConfirmDeleteObject(const QString& name, const QString& caption) {
  const QString text =
      name.isEmpty() ? Msg(rs::ConfirmDeletePlain) : Msg(rs::ConfirmDeleteObject) + "\n\n\"" + name + "\" ?";
  return AskYesNo(text, caption);
}

void AddDeferredMessage(const QString& text, int flags) { queue().append({text, flags}); }

void ShowDeferredMessages() {
  // Take the entries first: a box pumps events, and what is queued meanwhile
  // waits for the next call.
  const QList<DeferredMessage> entries = std::exchange(queue(), {});
  for (auto it = entries.crbegin(); it != entries.crend(); ++it) ShowMessageBox(it->text, it->flags);
}

void ClearDeferredMessages() { queue().clear(); }

QList<DeferredMessage> DeferredMessages() { return queue(); }

const QStringList& EditModeCaptions() {
  static const QStringList captions = {QStringLiteral("Добавление"), QStringLiteral("Изменение"),
                                       QStringLiteral("Информация"), QStringLiteral("Удаление"),
                                       QStringLiteral("Выбор")};
  return captions;
}

QString EditModeCaption(int mode) {
  return mode >= 0 && mode < EditModeCaptions().size() ? EditModeCaptions()[mode] : QString();
}

bool CheckEditLength(const QString& text, int minimum, int maximum, bool warn) {
  qsizetype from = 0, to = text.size();
  while (from < to && text[from].unicode() <= 32) ++from;
  while (to > from && text[to - 1].unicode() <= 32) --to;
  const bool ok = minimum <= to - from && to - from <= maximum;
  if (!ok && warn)
    ShowMessageBox(FormatMsg(Msg(rs::EditLengthRange), {QString::number(minimum), QString::number(maximum)}),
                   uikit::BoxIconWarning);
  return ok;
}

}  // namespace core

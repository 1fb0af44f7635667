/*
 * Decides what the editor of one element shows and when it may write. The caption and texts are
 * read from the element, okEnabled judges a typed name, and accept repeats that check before
 * storing, so a call in view mode or with a bad name changes nothing.
 */
#include "admin_windows/AdminElementEditorLogic.h"

#include <QStringList>

#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"

namespace admin {

QString AdminElementEditorLogic::caption() const {
  const QString kind = dynamic_cast<TAdmCategory*>(element_) ? QStringLiteral("Категория")
                                                             : QStringLiteral("Группа категорий");
  return QStringLiteral("%1.%2").arg(kind, core::EditModeCaptions().value(mode_));
}

QString AdminElementEditorLogic::name() const { return element_ ? element_->Get_Name() : QString(); }

QString AdminElementEditorLogic::description() const {
  return element_ ? QString::fromUtf8(element_->Get_Description()) : QString();
}

bool AdminElementEditorLogic::okEnabled(const QString& name) const {
  // Length is counted after trimming, so a name made of blanks counts as 0 and keeps OK off.
  const int length = int(name.trimmed().size());
  return !readOnly() && length >= 1 && length <= 255;
}

void AdminElementEditorLogic::accept(const QString& name, const QString& description) {
  if (!element_ || !okEnabled(name)) return;
  element_->Set_Name(name.trimmed());
  element_->Set_Description(description.toUtf8());
}

}  // namespace admin

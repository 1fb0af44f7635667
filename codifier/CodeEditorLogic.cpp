/*
 * Decides when an in-place code editor may close and which key it reports. A confirming key is
 * taken once the text passes validation; a refusal shows an error, turns the font red and leaves
 * the editor open. Key() and Deactivated() record the closing key, and Closed() hands it to the
 * callback with the text. After Closed() they all do nothing.
 */
#include "codifier/CodeEditorLogic.h"

#include <Qt>

#include "core/Messages.h"

namespace codifier {

namespace {
bool cancelled = false;
}

bool CodeEditCancelled() { return cancelled; }
void SetCodeEditCancelled(bool value) { cancelled = value; }

CodeEditorLogic::CodeEditorLogic(int length, const QString& text, Result result, Check check)
    : length_(length), text_(text), result_(std::move(result)), check_(std::move(check)) {}

QString CodeEditorLogic::ShownText() const {
  if (text_.isEmpty() && length_ > 0) return QString(length_, QLatin1Char('0'));
  return text_;
}

int CodeEditorLogic::validate(const QString& text) const {
  // The length comes first, so the callback never sees a text of the wrong size: with length 4,
  // "123" gives 2 at once.
  if (length_ > 0 && text.size() != length_) return 2;
  return check_ ? check_(text) : 0;
}

bool CodeEditorLogic::Confirming(int key, bool ctrl) {
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down ||
         (ctrl && (key == Qt::Key_Left || key == Qt::Key_Right));
}

bool CodeEditorLogic::Key(int key, bool ctrl, const QString& text) {
  if (closed_) return false;
  if (key == Qt::Key_Escape) {
    key_ = Qt::Key_Escape;
    return true;
  }
  if (!Confirming(key, ctrl)) return false;
  switch (validate(text)) {
    case 0:
      text_ = text;
      // The accepted size becomes the required one: an editor begun with length 0 that took "12"
      // now asks for two characters.
      length_ = int(text.size());
      key_ = key == Qt::Key_Enter ? int(Qt::Key_Return) : key;
      return true;
    case 1:
      red_ = true;
      core::ShowError(QString::fromUtf8(rs::DuplicateCode));
      return false;
    default:
      red_ = true;
      core::ShowError(QString::fromUtf8(rs::WrongCodeLength));
      return false;
  }
}

bool CodeEditorLogic::Deactivated() {
  if (closed_) return false;  // its result is told already
  if (key_ != Qt::Key_Return && key_ != Qt::Key_Up && key_ != Qt::Key_Down) {
    key_ = Qt::Key_Escape;
    SetCodeEditCancelled(true);
  }
  return true;
}

void CodeEditorLogic::Closed(const QString& text) {
  if (closed_) return;
  closed_ = true;
  // With no closing key recorded, the result counts as a cancel.
  if (result_) result_(text, key_ ? key_ : int(Qt::Key_Escape));
}

}  // namespace codifier

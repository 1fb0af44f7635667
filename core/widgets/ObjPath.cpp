#include "core/widgets/ObjPath.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace core {

TObjPath::TObjPath(QLineEdit* edit) : edit_(edit) {
  textWidth_ = [this](const QString& s) {
    return s.isEmpty() || !edit_ ? 0 : edit_->fontMetrics().horizontalAdvance(s);
  };
  clientWidth_ = [this] {
    if (!edit_) return 0;
    const QMargins m = edit_->textMargins();
    return edit_->contentsRect().width() - m.left() - m.right() - 4;  // the frame's inner text margin
  };
}

TObjPath::TObjPath(QLineEdit* edit, std::function<int(const QString&)> textWidth,
                   std::function<int()> clientWidth)
    : edit_(edit), textWidth_(std::move(textWidth)), clientWidth_(std::move(clientWidth)) {}

void TObjPath::AddSegment(const QString& text) {
  segments_.append(text);
  Render();
}

void TObjPath::InsertFirst(const QString& text) {
  segments_.prepend(text);
  Render();
}

void TObjPath::AddList(const QStringList& list) {
  segments_.append(list);
  Render();
}

void TObjPath::Clear() {
  segments_.clear();
  Render();
}

QString TObjPath::tail(qsizetype k) const {
  if (k == 0) return segments_.join(Separator);
  return Ellipsis + Separator + segments_.mid(k).join(Separator);
}

QString TObjPath::FittedText(int width) const {
  const QString full = tail(0);
  if (width >= textWidth_(full) || segments_.size() <= 1) return full;
  qsizetype k = segments_.size() - 1;
  for (qsizetype i = segments_.size() - 1; i >= 1; --i)
    if (textWidth_(tail(i)) <= width) k = i;
  return tail(k);
}

void TObjPath::Render() {
  if (edit_) edit_->setText(FittedText(clientWidth_()));
}

}  // namespace core

#include "platform/ui/OutlookBar.h"

#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace uikit {

TOutlookBar::TOutlookBar(QWidget* parent) : QWidget(parent) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(1);
  stack_ = new QStackedWidget(this);
  stack_->setObjectName(QStringLiteral("outlookPages"));
  layout_->addWidget(stack_, 1);
}

int TOutlookBar::addHeader(const QString& name, const QString& caption, QWidget* page) {
  auto* button = new QToolButton(this);
  button->setObjectName(name);
  button->setText(caption);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setFixedHeight(headerHeight_);
  button->setCheckable(true);
  const int index = int(headers_.size());
  connect(button, &QToolButton::clicked, this, [this, index] {
    setCurrentIndex(index);
    headers_[size_t(index)].button->setChecked(current_ == index);
  });
  stack_->addWidget(page);
  headers_.push_back({button, page, true});
  if (current_ < 0) {
    current_ = index;
    stack_->setCurrentWidget(page);
  }
  relayout();
  return index;
}

QWidget* TOutlookBar::page(int index) const {
  return index >= 0 && index < count() ? headers_[size_t(index)].page : nullptr;
}

QToolButton* TOutlookBar::headerButton(int index) const {
  return index >= 0 && index < count() ? headers_[size_t(index)].button : nullptr;
}

void TOutlookBar::setHeaderCaption(int index, const QString& caption) {
  if (QToolButton* b = headerButton(index)) b->setText(caption);
}

QString TOutlookBar::headerCaption(int index) const {
  const QToolButton* b = headerButton(index);
  return b ? b->text() : QString();
}

void TOutlookBar::setHeaderVisible(int index, bool visible) {
  if (index < 0 || index >= count()) return;
  headers_[size_t(index)].visible = visible;
  relayout();
}

bool TOutlookBar::isHeaderVisible(int index) const {
  return index >= 0 && index < count() && headers_[size_t(index)].visible;
}

void TOutlookBar::setHeaderHeight(int height) {
  headerHeight_ = height;
  for (const Header& h : headers_) h.button->setFixedHeight(height);
}

bool TOutlookBar::setCurrentIndex(int index) {
  if (index < 0 || index >= count() || !headers_[size_t(index)].visible) return false;
  if (index == current_) return true;
  if (canChange_ && !canChange_(index)) return false;
  current_ = index;
  stack_->setCurrentWidget(headers_[size_t(index)].page);
  relayout();
  emit currentChanged(index);
  return true;
}

void TOutlookBar::relayout() {
  // Buttons up to the active one above the page, the others below it.
  while (layout_->count() > 0) layout_->takeAt(0);
  for (int i = 0; i < count(); ++i) {
    const Header& h = headers_[size_t(i)];
    h.button->setVisible(h.visible);
    h.button->setChecked(i == current_);
    if (i <= current_) layout_->addWidget(h.button);
  }
  layout_->addWidget(stack_, 1);
  for (int i = current_ + 1; i < count(); ++i) layout_->addWidget(headers_[size_t(i)].button);
  layout_->activate();
}

}  // namespace uikit

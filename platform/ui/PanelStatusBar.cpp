/*
 * Builds a status bar out of fixed-width boxes, each holding an icon label and a text label, and
 * turns mouse events on a box into signals that carry its index. Adding a panel appends to
 * panels_, and the position there is the index that setters, getters and signals share. The bar is
 * the event filter of its boxes, which is how a plain QWidget can tell clicks.
 */
#include "platform/ui/PanelStatusBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

namespace uikit {

TPanelStatusBar::TPanelStatusBar(QWidget* parent) : QStatusBar(parent) { setSizeGripEnabled(true); }

int TPanelStatusBar::addPanel(int width, Qt::Alignment alignment) {
  auto* box = new QWidget(this);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(3);
  auto* icon = new QLabel(box);
  icon->setVisible(false);
  auto* text = new QLabel(box);
  text->setTextFormat(Qt::PlainText);
  text->setAlignment(alignment);
  row->addWidget(icon);
  row->addWidget(text, 1);
  box->setFixedWidth(width);
  // Named before the push below, so the number matches the index returned: the first box is
  // panel0.
  box->setObjectName(QStringLiteral("panel%1").arg(panels_.size()));
  // Clicks on the text and the picture reach the box, which the labels ignore.
  box->installEventFilter(this);
  addWidget(box);  // from the left, in the order added
  panels_.push_back({icon, text, box});
  return int(panels_.size()) - 1;
}

QLabel* TPanelStatusBar::panel(int index) const {
  return index >= 0 && index < panelCount() ? panels_[size_t(index)].text : nullptr;
}

void TPanelStatusBar::setPanelText(int index, const QString& text) {
  if (QLabel* l = panel(index)) l->setText(text);
}

QString TPanelStatusBar::panelText(int index) const {
  const QLabel* l = panel(index);
  return l ? l->text() : QString();
}

void TPanelStatusBar::setPanelIcon(int index, const QIcon& icon) {
  if (index < 0 || index >= panelCount()) return;
  QLabel* l = panels_[size_t(index)].icon;
  l->setPixmap(icon.pixmap(16, 16));
  // A null icon hides the label again, which gives its room back to the text.
  l->setVisible(!icon.isNull());
}

bool TPanelStatusBar::eventFilter(QObject* watched, QEvent* event) {
  // Qt delivers a double click as press, release, double click, release, so panelClicked is sent
  // both before and after panelDoubleClicked.
  if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)
    for (int i = 0; i < panelCount(); ++i) {
      const Panel& p = panels_[size_t(i)];
      if (watched == p.box) {
        if (event->type() == QEvent::MouseButtonRelease)
          emit panelClicked(i);
        else
          emit panelDoubleClicked(i);
        break;
      }
    }
  return QStatusBar::eventFilter(watched, event);
}

}  // namespace uikit

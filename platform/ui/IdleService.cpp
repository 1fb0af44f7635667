#include "platform/ui/IdleService.h"

#include <QCoreApplication>
#include <QEvent>

namespace uikit {

IdleService& IdleService::instance() {
  static IdleService* service = new IdleService;  // lives as long as the application
  return *service;
}

IdleService::IdleService() {
  // A zero timer fires only once pending events have been processed.
  timer_.setSingleShot(true);
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &IdleService::idle);
  if (QCoreApplication::instance()) {
    setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(this);
  }
}

void IdleService::wake() {
  if (!timer_.isActive()) timer_.start();
}

bool IdleService::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Timer:
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::MetaCall:
      break;  // our own timer and repaints must not keep the service awake
    default:
      wake();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace uikit

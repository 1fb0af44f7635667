#include "platform/testkit/WhenModal.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace testkit {

void whenModal(std::function<void(QWidget*)> step, std::function<bool(QWidget*)> wanted) {
  auto* timer = new QTimer(qApp);
  timer->setObjectName(kWaitingForModal);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, step, wanted] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || (wanted && !wanted(modal))) return;
    timer->stop();
    timer->setObjectName(QString());
    timer->deleteLater();
    step(modal);
  });
  timer->start();
}

int dropWaitingForModal() {
  const auto waiting = qApp->findChildren<QTimer*>(kWaitingForModal, Qt::FindDirectChildrenOnly);
  qDeleteAll(waiting);
  return int(waiting.size());
}

}  // namespace testkit

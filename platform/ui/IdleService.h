#pragma once
// "The application became idle": emitted once after the event queue has been
// worked off following any user or window event, as the main window's idle
// handler needs (showing deferred messages).
#include <QObject>
#include <QTimer>

namespace uikit {

class IdleService : public QObject {
  Q_OBJECT
 public:
  // The one service of the process (created on first use, watches qApp).
  static IdleService& instance();

  // Asks for one idle signal as soon as the queue is empty.
  void wake();

 signals:
  void idle();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  IdleService();
  QTimer timer_;
};

}  // namespace uikit

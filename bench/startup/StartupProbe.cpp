// Put into a program by the start-up benchmark (LD_PRELOAD), the same way
// into Materials and into the trivial window: when the application is made
// it watches, without changing anything, for the first top-level window
// exposed and the first paint of a tree view showing rows, and writes to
// the file VELTRANO_STARTUP_PROBE names the monotonic clock's seconds of
// both, the resident memory then, and the resident memory once the program
// has been idle a while after that.
#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <QWindow>
#include <ctime>

namespace {

double now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// VmRSS of this process in kilobytes.
long residentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return 0;
}

class Probe : public QObject {
 public:
  explicit Probe(QString file) : file_(std::move(file)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && mapped_ == 0) {
      auto* window = qobject_cast<QWindow*>(watched);
      if (window && window->isExposed() && window->isTopLevel()) mapped_ = now();
    } else if (event->type() == QEvent::Paint && !treeSeen_) {
      auto* viewport = qobject_cast<QWidget*>(watched);
      auto* tree = viewport ? qobject_cast<QTreeView*>(viewport->parentWidget()) : nullptr;
      if (tree && tree->viewport() == viewport && tree->model() && tree->model()->rowCount() > 0) {
        treeSeen_ = true;
        // Drawn once this paint and its flush to the window are done.
        QTimer::singleShot(0, this, [this] {
          drawn_ = now();
          drawnKb_ = residentKb();
          QTimer::singleShot(kIdleMs, this, [this] { write(); });
        });
      }
    }
    return false;
  }

 private:
  static constexpr int kIdleMs = 1000;

  void write() const {
    QFile out(file_ + QStringLiteral(".part"));
    if (!out.open(QIODevice::WriteOnly)) return;
    out.write(QStringLiteral("mapped %1\ndrawn %2\ndrawnKb %3\nidleKb %4\n")
                  .arg(mapped_, 0, 'f', 6)
                  .arg(drawn_, 0, 'f', 6)
                  .arg(drawnKb_)
                  .arg(residentKb())
                  .toUtf8());
    out.close();
    QFile::rename(out.fileName(), file_);
  }

  QString file_;
  double mapped_ = 0, drawn_ = 0;
  long drawnKb_ = 0;
  bool treeSeen_ = false;
};

void install() {
  const QString file = qEnvironmentVariable("VELTRANO_STARTUP_PROBE");
  if (file.isEmpty() || !qobject_cast<QCoreApplication*>(QCoreApplication::instance())) return;
  auto* probe = new Probe(file);
  probe->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(probe);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install)

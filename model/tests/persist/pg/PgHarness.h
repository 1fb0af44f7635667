#pragma once
// What the connection tests need of a server beyond the test run's: a
// private cluster they may stop and start, and a relay that cuts the
// connection around a commit.
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

namespace persisttest {

// A throw-away cluster of its own (initdb, pg_ctl), so stopping it does not
// disturb tests running at the same time on the run's server.
class PrivateCluster {
 public:
  PrivateCluster();
  ~PrivateCluster();
  PrivateCluster(const PrivateCluster&) = delete;
  PrivateCluster& operator=(const PrivateCluster&) = delete;

  // Empty when the cluster runs; else why it could not be made.
  QString error() const { return error_; }
  bool stop();
  bool start();
  int port() const { return port_; }
  QString user() const { return user_; }

 private:
  bool pgCtl(const QStringList& args);
  QTemporaryDir dir_;
  QString bin_;
  QString user_;
  int port_ = 0;
  QString error_;
  bool running_ = false;
};

// Relays TCP between clients and a server; armed, it cuts a connection
// when the client sends COMMIT (before the server sees it) or when the
// server answers it (after the server committed).
class CuttingRelay {
 public:
  enum class Cut { None, BeforeCommit, AfterCommit };
  explicit CuttingRelay(int serverPort);
  ~CuttingRelay();
  CuttingRelay(const CuttingRelay&) = delete;
  CuttingRelay& operator=(const CuttingRelay&) = delete;

  int port() const { return port_; }
  // With `thenDown`, the cut also takes the server away: new connections
  // are closed at once until up().
  void arm(Cut cut, bool thenDown = false) {
    downAfterCut_ = thenDown;
    cut_ = cut;
  }
  bool cutDone() const { return cut_ == Cut::None; }
  void up() { down_ = false; }

 private:
  void serve();
  void pump(int client);
  int serverPort_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<Cut> cut_{Cut::None};
  std::atomic<bool> downAfterCut_{false};
  std::atomic<bool> down_{false};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace persisttest

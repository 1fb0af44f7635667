/*
 * Runs PostgreSQL's own initdb and pg_ctl to give tests a server they can stop and start, and
 * forwards TCP to a server through a relay that can drop a connection at a COMMIT. Both report a
 * failed setup through their state, an error text or a port of 0, so callers check that before
 * use. The cluster keeps one data directory and port across restarts. The relay has one accepting
 * thread and one thread per client, which share the atomic flags set by the test's thread.
 */
#include "model/tests/persist/pg/PgHarness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstring>
#include <vector>

namespace persisttest {

namespace {

bool root() { return ::geteuid() == 0; }

// Runs a server program, as the postgres account when we are root (the
// server refuses to run as root).
bool runPg(const QString& program, const QStringList& args, QString& output) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  if (root())
    p.start(
        QStringLiteral("runuser"),
        QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + args);
  else
    p.start(program, args);
  // A program that cannot be started also makes this wait return false, so it gets the same
  // message as one that runs past 60 seconds.
  if (!p.waitForFinished(60000)) {
    output = program + QStringLiteral(" did not finish");
    p.kill();
    p.waitForFinished();
    return false;
  }
  output = QString::fromLocal8Bit(p.readAll());
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Binding to port 0 lets the kernel pick an unused port, which getsockname reads back; the socket
// is closed so that the server can bind it. Returns 0 on failure.
int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

}  // namespace

PrivateCluster::PrivateCluster() {
  bin_ = qEnvironmentVariable("VELTRANO_TEST_PG_BIN");
  if (bin_.isEmpty()) {
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, since as text "16" sorts before "9" and last() would pick the older
    // version.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    if (!versions.isEmpty()) bin_ = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(versions.last());
  }
  if (bin_.isEmpty() || !QFile::exists(bin_ + QStringLiteral("/initdb"))) {
    error_ = QStringLiteral("no PostgreSQL server programs (initdb) found");
    return;
  }
  if (root()) {
    const passwd* pw = ::getpwnam("postgres");
    // The temporary directory belongs to root, so initdb running as postgres could not create its
    // data inside without this change of owner.
    if (!pw || ::chown(QFile::encodeName(dir_.path()).constData(), pw->pw_uid, pw->pw_gid) != 0) {
      error_ = QStringLiteral("running as root without a postgres account to run the server");
      return;
    }
    user_ = QStringLiteral("postgres");
  } else {
    const passwd* pw = ::getpwuid(::geteuid());
    user_ = pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
  }
  QString out;
  if (!runPg(bin_ + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), dir_.path() + QStringLiteral("/data"), QStringLiteral("-U"), user_,
              QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
             out)) {
    error_ = QStringLiteral("initdb failed: ") + out;
    return;
  }
  // Chosen once, before the first start: a later start() reuses it, so connections opened before a
  // stop can reconnect with the same settings.
  port_ = freePort();
  if (!start()) error_ = QStringLiteral("the private server did not start");
}

PrivateCluster::~PrivateCluster() {
  // Immediate mode skips the shutdown checkpoint, which is fine for data about to be removed with
  // dir_, destroyed after this body.
  if (running_) pgCtl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
}

bool PrivateCluster::pgCtl(const QStringList& args) {
  QString out;
  const bool ok = runPg(
      bin_ + QStringLiteral("/pg_ctl"),
      QStringList{QStringLiteral("-D"), dir_.path() + QStringLiteral("/data"), QStringLiteral("-w")} + args,
      out);
  if (!ok) error_ = out;
  return ok;
}

bool PrivateCluster::stop() {
  // Fast mode disconnects open sessions instead of waiting for them to leave. If stopping fails,
  // running_ stays true and the destructor tries again.
  running_ = !pgCtl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")});
  return !running_;
}

bool PrivateCluster::start() {
  running_ = pgCtl({QStringLiteral("-l"), dir_.path() + QStringLiteral("/server.log"), QStringLiteral("-o"),
                    QStringLiteral("-c listen_addresses=127.0.0.1 -c port=%1 -c unix_socket_directories=%2 "
                                   "-c fsync=off")
                        .arg(port_)
                        .arg(dir_.path()),
                    QStringLiteral("start")});
  return running_;
}

// ------------------------------------------------------------------ relay

CuttingRelay::CuttingRelay(int serverPort) : serverPort_(serverPort) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return;
  port_ = ntohs(a.sin_port);
  thread_ = std::thread([this] { serve(); });
}

CuttingRelay::~CuttingRelay() {
  // Set before the join: the loops wake from poll at least every 100 ms and then see it. serve()
  // joins its pumps, so no thread outlives the members it uses.
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  ::close(listener_);
  if (thread_.joinable()) thread_.join();
}

void CuttingRelay::serve() {
  std::vector<std::thread> pumps;
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    pumps.emplace_back([this, client] { pump(client); });
  }
  for (auto& t : pumps) t.join();
}

void CuttingRelay::pump(int client) {
  // The client has been accepted by now, so it sees a connection that closes, not one that is
  // refused.
  if (down_) {
    ::close(client);
    return;
  }
  const int server = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(quint16(serverPort_));
  if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(client);
    ::close(server);
    return;
  }
  static const char tag[] = "COMMIT";  // the query and the server's answer both carry it
  auto holdsCommit = [](const char* buf, ssize_t n) {
    // sizeof tag is 7, six letters and the zero, so "COMMIT" matches only where the string ends
    // there, not in "COMMIT PREPARED".
    return std::search(buf, buf + n, tag, tag + sizeof tag) != buf + n;  // with its terminating zero
  };
  char buf[65536];
  bool open = true;
  while (open && !stopping_) {
    pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (::poll(p, 2, 100) <= 0) continue;
    for (int i = 0; i < 2 && open; ++i) {
      if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(p[i].fd, buf, sizeof buf);
      if (n <= 0) {
        open = false;
        break;
      }
      // Index 0 is the client's side, so its bytes are on their way to the server; index 1 carries
      // the server's answers.
      const Cut want = i == 0 ? Cut::BeforeCommit : Cut::AfterCommit;
      if (cut_ == want && holdsCommit(buf, n)) {
        // down_ is set before cut_ is cleared and the sockets close, so a client reconnecting
        // after the cut already finds the server away. Clearing cut_ makes each arm() good for one
        // cut.
        if (downAfterCut_) down_ = true;
        cut_ = Cut::None;
        open = false;  // the bytes go nowhere
        break;
      }
      const int to = i == 0 ? server : client;
      // write may take only part: if 40000 of 65536 bytes go out, the next round sends the
      // remaining 25536 from offset 40000.
      for (ssize_t off = 0; off < n;) {
        const ssize_t w = ::write(to, buf + off, size_t(n - off));
        if (w <= 0) {
          open = false;
          break;
        }
        off += w;
      }
    }
  }
  ::close(client);
  ::close(server);
}

}  // namespace persisttest

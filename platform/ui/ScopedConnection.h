#pragma once
// A connection that is cut when this holder dies. A window keeps its
// connections to application-wide signals (focusChanged and the like) in
// such a member: Qt deletes the window's children only after the window's
// own destructor ran, and the focus leaving a dying child would otherwise
// call into a half-destroyed window. Members die before the base classes,
// so the connection is gone before the first child goes.
#include <QMetaObject>
#include <QObject>
#include <utility>

namespace uikit {

class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(QMetaObject::Connection connection) : connection_(std::move(connection)) {}
  ScopedConnection(ScopedConnection&& other) noexcept : connection_(std::exchange(other.connection_, {})) {}
  ScopedConnection& operator=(ScopedConnection&& other) noexcept {
    if (this != &other) {
      QObject::disconnect(connection_);
      connection_ = std::exchange(other.connection_, {});
    }
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ~ScopedConnection() { QObject::disconnect(connection_); }

  explicit operator bool() const { return bool(connection_); }

 private:
  QMetaObject::Connection connection_;
};

}  // namespace uikit

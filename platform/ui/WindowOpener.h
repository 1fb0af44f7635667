#pragma once
// The entry functions of the windows (EditMaterial, SelectShape, ShowNotes,
// ...), found by key. Each window library registers its entries when the
// program starts; callers in other libraries go through here, so windows
// that call each other need not link each other, and a test can put its own
// entry in place to see "opened the material editor in mode 2 on X".
//
// A key carries the entry's name and, in its type, the signature: a call
// with the wrong arguments or a registration of a function that does not
// fit does not compile. A library that provides windows declares its keys
// in its header under window_entries/ (header only), which callers include
// without linking the library:
//   inline constexpr uikit::WindowEntry<bool(int mode, TAbsTreeNode* group, quintptr client)>
//       kEditGroup{"EditGroup"};
//   uikit::windowOpener().call(kEditGroup, mode, group, client);
#include <QHash>
#include <QString>
#include <any>
#include <functional>
#include <string_view>
#include <type_traits>

#include "platform/base/Error.h"

namespace uikit {

// The key of an entry of signature Sig. The name is a literal, so keys are
// constants and need no initialisation order.
// A window this program does not have yet. The user reads its message; the
// entry's name stays with the error for the log.
class WindowNotAvailable : public veltrano::Error {
 public:
  explicit WindowNotAvailable(const QString& entry)
      : veltrano::Error(QStringLiteral("Окно этой команды пока недоступно в программе.")), entry_(entry) {}
  const QString& entry() const noexcept { return entry_; }

 private:
  QString entry_;
};

template <class Sig>
struct WindowEntry {
  const char* name;
  QString text() const { return QString::fromLatin1(name); }
  friend bool operator==(WindowEntry a, WindowEntry b) { return std::string_view(a.name) == b.name; }
};

class WindowOpener {
 public:
  template <class Sig>
  void set(WindowEntry<Sig> key, std::type_identity_t<std::function<Sig>> entry) {
    entries_.insert(key.text(), std::any(std::move(entry)));
  }
  template <class Sig>
  void remove(WindowEntry<Sig> key) {
    entries_.remove(key.text());
  }
  template <class Sig>
  bool has(WindowEntry<Sig> key) const {
    return entries_.contains(key.text());
  }

  // The entry, or an empty function when none is registered. An entry
  // registered under the same name with another signature (two keys that
  // disagree) is a programming fault and throws.
  template <class Sig>
  std::function<Sig> get(WindowEntry<Sig> key) const {
    const auto it = entries_.constFind(key.text());
    if (it == entries_.constEnd()) return {};
    if (const auto* f = std::any_cast<std::function<Sig>>(&it.value())) return *f;
    throw veltrano::Error(QStringLiteral("window entry %1 has another signature").arg(key.text()));
  }

  // Calls the entry; without one, throws NotAvailable, so the user is told
  // in one plain sentence that the window is not there yet rather than
  // nothing happening (the entry's name is for the log only).
  template <class R, class... A>
  R call(WindowEntry<R(A...)> key, std::type_identity_t<A>... args) const {
    const std::function<R(A...)> f = get(key);
    if (!f) throw WindowNotAvailable(key.text());
    return f(std::forward<A>(args)...);
  }

 private:
  friend class ScopedWindowEntry;
  QHash<QString, std::any> entries_;
};

// The process-wide opener.
WindowOpener& windowOpener();

// Puts an entry in place for a scope (a test) and restores what was there.
class ScopedWindowEntry {
 public:
  template <class Sig>
  ScopedWindowEntry(WindowEntry<Sig> key, std::type_identity_t<std::function<Sig>> entry)
      : name_(key.text()), had_(windowOpener().has(key)), saved_(windowOpener().entries_.value(name_)) {
    windowOpener().set(key, std::move(entry));
  }
  ~ScopedWindowEntry() {
    if (had_)
      windowOpener().entries_.insert(name_, saved_);
    else
      windowOpener().entries_.remove(name_);
  }
  ScopedWindowEntry(const ScopedWindowEntry&) = delete;
  ScopedWindowEntry& operator=(const ScopedWindowEntry&) = delete;

 private:
  QString name_;
  bool had_;
  std::any saved_;
};

}  // namespace uikit

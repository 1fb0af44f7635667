#pragma once
// The entry functions of the windows (EditMaterial, SelectShape, ShowNotes,
// ...), found by name. Each window library registers its entries when the
// program starts; callers in other libraries go through here, so windows
// that call each other need not link each other, and a test can put its own
// entry in place to see "opened the material editor in mode 2 on X".
//
// A library that provides entries declares their names and signatures in a
// header of its own (header only), which callers include without linking it:
//   inline const QString kEditGroup = QStringLiteral("EditGroup");
//   using EditGroupEntry = bool(int mode, TAbsTreeNode* group, quintptr client);
#include <QHash>
#include <QString>
#include <any>
#include <functional>

#include "platform/base/Error.h"

namespace uikit {

class WindowOpener {
 public:
  template <class Sig>
  void set(const QString& name, std::function<Sig> entry) {
    entries_.insert(name, std::any(std::move(entry)));
  }
  void remove(const QString& name) { entries_.remove(name); }
  bool has(const QString& name) const { return entries_.contains(name); }

  // The entry, or an empty function when none is registered. A registered
  // entry of another signature is a programming fault and throws.
  template <class Sig>
  std::function<Sig> get(const QString& name) const {
    const auto it = entries_.constFind(name);
    if (it == entries_.constEnd()) return {};
    if (const auto* f = std::any_cast<std::function<Sig>>(&it.value())) return *f;
    throw veltrano::Error(QStringLiteral("window entry %1 has another signature").arg(name));
  }

  // Calls the entry; without one, throws an error naming it, so the user
  // is told that the window is not available rather than nothing happening.
  template <class Sig, class... Args>
  auto call(const QString& name, Args&&... args) const {
    const std::function<Sig> f = get<Sig>(name);
    if (!f) throw veltrano::Error(QStringLiteral("window %1 is not available").arg(name));
    return f(std::forward<Args>(args)...);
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
  ScopedWindowEntry(const QString& name, std::function<Sig> entry)
      : name_(name), had_(windowOpener().has(name)), saved_(windowOpener().entries_.value(name)) {
    windowOpener().set<Sig>(name, std::move(entry));
  }
  ~ScopedWindowEntry() {
    if (had_)
      windowOpener().entries_.insert(name_, saved_);
    else
      windowOpener().remove(name_);
  }
  ScopedWindowEntry(const ScopedWindowEntry&) = delete;
  ScopedWindowEntry& operator=(const ScopedWindowEntry&) = delete;

 private:
  QString name_;
  bool had_;
  std::any saved_;
};

}  // namespace uikit

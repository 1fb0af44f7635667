#pragma once
// One object per thread, for caches and scratch space of code that may sit
// in a plug-in a host loads and unloads with dlopen/dlclose.
//
// Not a thread_local with a destructor: glibc then keeps the library in the
// process until the thread ends. Not QThreadStorage either: Qt keeps each
// thread's value in its own thread data, which outlives an unloaded
// library, and hands it to the next storage made in the freed slot, so the
// next load of the library finds the objects of the last one.
//
// Here a thread's object goes when the thread ends, and every object goes
// with the owner: at exit, or when the library holding it is unloaded, also
// while threads that used it end. The owner must outlive every use of
// local() on any thread. What no lock of ours can cover: a thread's end
// routine is code of this library, and the few instructions it runs before
// taking our lock and after letting it go need the library mapped; a host
// that unloads it while threads end counts on them being past those (the
// host test spreads thread ends over unloads), one that must not joins its
// threads first.
#include <pthread.h>

#include <mutex>
#include <stdexcept>
#include <unordered_set>

namespace veltrano {

template <class T>
class PerThread {
 public:
  PerThread() {
    registry();  // made first, so it goes after every owner
    if (pthread_key_create(&key_, &threadEnds) != 0) throw std::runtime_error("no thread key left");
  }
  ~PerThread() {
    // No thread-end call starts for this owner from now on; one already
    // started finds its object gone or has finished with it when the lock
    // is ours.
    pthread_key_delete(key_);
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    for (auto it = r.entries.begin(); it != r.entries.end();) {
      if ((*it)->owner == this) {
        delete *it;
        it = r.entries.erase(it);
      } else {
        ++it;
      }
    }
  }
  PerThread(const PerThread&) = delete;
  PerThread& operator=(const PerThread&) = delete;

  // The calling thread's object, made on first use.
  T& local() {
    if (auto* e = static_cast<Entry*>(pthread_getspecific(key_))) return e->value;
    auto* e = new Entry(this);
    {
      Registry& r = registry();
      const std::lock_guard lock(r.mutex);
      r.entries.insert(e);
    }
    pthread_setspecific(key_, e);
    return e->value;
  }

 private:
  struct Entry {
    explicit Entry(PerThread* o) : owner(o) {}
    PerThread* owner;
    T value;
  };
  // Every owner's objects of this type in one set. A thread's end looks its
  // object up there under the lock before touching it: it never reads an
  // object, or an owner, that went meanwhile. T's destructor runs under the
  // lock, so it must not use a PerThread<T> itself.
  struct Registry {
    std::mutex mutex;
    std::unordered_set<Entry*> entries;
  };
  static Registry& registry() {
    static Registry r;
    return r;
  }
  static void threadEnds(void* data) {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    auto* e = static_cast<Entry*>(data);
    if (r.entries.erase(e) == 0) return;  // gone with its owner
    delete e;
  }

  pthread_key_t key_;
};

}  // namespace veltrano

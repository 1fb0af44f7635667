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
// with the owner: at exit, or when the library holding it is unloaded.
// The owner must outlive every use of local() on any thread.
#include <pthread.h>

#include <mutex>
#include <stdexcept>
#include <unordered_set>

namespace veltrano {

template <class T>
class PerThread {
 public:
  PerThread() {
    if (pthread_key_create(&key_, &threadEnds) != 0) throw std::runtime_error("no thread key left");
  }
  ~PerThread() {
    // No thread-end call reaches this owner from now on.
    pthread_key_delete(key_);
    const std::lock_guard lock(mutex_);
    for (Entry* e : entries_) delete e;
  }
  PerThread(const PerThread&) = delete;
  PerThread& operator=(const PerThread&) = delete;

  // The calling thread's object, made on first use.
  T& local() {
    if (auto* e = static_cast<Entry*>(pthread_getspecific(key_))) return e->value;
    auto* e = new Entry(this);
    {
      const std::lock_guard lock(mutex_);
      entries_.insert(e);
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
  static void threadEnds(void* data) {
    auto* e = static_cast<Entry*>(data);
    {
      const std::lock_guard lock(e->owner->mutex_);
      e->owner->entries_.erase(e);
    }
    delete e;
  }

  pthread_key_t key_;
  std::mutex mutex_;
  std::unordered_set<Entry*> entries_;
};

}  // namespace veltrano

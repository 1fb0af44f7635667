#pragma once
// The shipped sample catalogue as the program opens it: a copy in a fresh
// home, the model and catalogue layers started, opened by the real data
// module, the settings file made and the start-up notices dropped; closed
// again at the end. A test that answers
// boxes declares its box service before this, so opening and closing are
// answered too.
#include <QString>
#include <memory>
#include <vector>

#include "catalogue/Session.h"
#include "platform/testkit/TempHome.h"

namespace bo {
class BusinessObject;
class ObjectSystem;
class PersistenceMapper;
}  // namespace bo
namespace catalogue {
class TBoldDataModule;
}

namespace cattest {

class OpenCatalogue {
 public:
  // In a fresh home of its own.
  OpenCatalogue();
  // In the caller's home, which outlives it.
  explicit OpenCatalogue(const testkit::TempHome& home);
  ~OpenCatalogue();
  OpenCatalogue(const OpenCatalogue&) = delete;
  OpenCatalogue& operator=(const OpenCatalogue&) = delete;

  bool opened() const;
  bo::ObjectSystem& system() const;
  bo::PersistenceMapper& mapper() const;
  // What a window is handed: system, mapper and the signed-in user.
  catalogue::Session session() const;
  const testkit::TempHome& home() const { return *home_; }
  // The catalogue's file in the home's data folder.
  QString databaseFile() const;

  // The objects an OCL text gives with varName set to `name`, read from the
  // database where it can.
  std::vector<bo::BusinessObject*> all(const QString& ocl, const QString& name = {}) const;
  // The first of them, or null.
  bo::BusinessObject* find(const QString& ocl, const QString& name = {}) const;
  template <class T>
  T* first(const QString& ocl, const QString& name = {}) const {
    return dynamic_cast<T*>(find(ocl, name));
  }

 private:
  void open();

  std::unique_ptr<testkit::TempHome> ownHome_;
  const testkit::TempHome* home_ = nullptr;
  std::unique_ptr<catalogue::TBoldDataModule> dm_;
};

}  // namespace cattest

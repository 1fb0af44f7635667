#pragma once
// The glue editor's run: join Materials, open its catalogue, show TForm1.
#include <QDBusConnection>
#include <memory>

#include "glue_editor/Form1.h"
#include "glue_logic/Form1Logic.h"
#include "glue_logic/GlueStore.h"
#include "glue_logic/QuilletStart.h"

namespace glue {

// A started editor: the link to Materials and the catalogue, the store, the
// rules and the shown window.
class QuilletSession {
 public:
  explicit QuilletSession(CatalogueLink link);
  ~QuilletSession();
  QuilletSession(const QuilletSession&) = delete;
  QuilletSession& operator=(const QuilletSession&) = delete;

  TForm1& window() const { return *window_; }
  const CatalogueLink& link() const { return link_; }

 private:
  CatalogueLink link_;
  std::unique_ptr<GlueStore> store_;
  std::unique_ptr<Form1Logic> logic_;
  std::unique_ptr<TForm1> window_;
};

// Starts the editor and shows its window. Throws veltrano::Error.
std::unique_ptr<QuilletSession> StartQuillet(const QDBusConnection& bus = QDBusConnection::sessionBus());

// The program: a failure to start is said in one box and ends it with 1.
int RunQuillet(const QDBusConnection& bus = QDBusConnection::sessionBus());

}  // namespace glue

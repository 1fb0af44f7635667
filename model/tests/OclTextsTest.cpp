// The program's OCL texts (the parser's corpus) against the catalogue model.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "platform/objsys/Meta.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/ocl/OclExpr.h"
#include "platform/objsys/ocl/testing/OclCorpus.h"

namespace bo::ocl {
namespace {

using testing::corpus;

// Every text names classes and members the catalogue model has: each binds
// in some context (the object system, an object or a list of some class).
TEST(OclParser, BindsEveryTextAgainstTheCatalogueModel) {
  QFile f(QString::fromUtf8(MODEL_JSON));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "no catalogue model at " << f.fileName().toStdString();
  const auto model = ModelInfo::fromJson(f.readAll());
  std::vector<StaticType> contexts{StaticType::of(StaticType::Kind::Nil)};
  for (const ClassInfo* c : model->classes()) {
    contexts.push_back(StaticType::object(c, false));
    contexts.push_back(StaticType::object(c, true));
  }
  Variables vars;
  vars.set(QStringLiteral("varEnum"), Element::fromValue(QString()));
  vars.set(QStringLiteral("varTSV"), Element());
  // Texts of the units server, whose model is a different one.
  const QRegularExpression unitsModel(QStringLiteral("BasicUnit|MSubNature|MNature|MUnit|^units|^subentity"));
  int bound = 0;
  for (const QString& t : corpus()) {
    if (unitsModel.match(t).hasMatch()) continue;
    QString firstError;
    bool ok = false;
    for (const StaticType& c : contexts) {
      try {
        boundText(*model, c, t, &vars);
        ok = true;
        break;
      } catch (const OclError& e) {
        if (firstError.isEmpty() || c.kind != StaticType::Kind::Nil) firstError = e.message();
      }
    }
    if (ok)
      ++bound;
    else
      ADD_FAILURE() << firstError.toStdString();
  }
  EXPECT_GT(bound, 300);
  forgetModel(*model);
}

}  // namespace
}  // namespace bo::ocl

// "destrace" as a client meets it: a real Materials started by the bus over
// a copy of the sample catalogue with one designation pattern.
#include <gtest/gtest.h>

#include <QFile>

#include "automation/client/PellundClient.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/CatalogueDb.h"
#include "model/testing/DesignationPattern.h"
#include "model/testing/SampleFiles.h"
#include "platform/com/ClientKit.h"
#include "platform/com/Names.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace {

using automation::IPellundProvider;

// Each test starts a bus of its own over a fresh copy of the sample. The pattern has to be saved
// in that copy before the program is run, since the answers are compared with fields written here.
class DesignationTrace : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.ok());
    const QString file = cattest::placeShippedSample(bus.dataHome() + "/veltrano");
    ASSERT_FALSE(file.isEmpty());
    {
      // The catalogue lives only in this block, so it is closed before the program is run on the
      // bus.
      cattest::CatalogueDb catalogue;
      catalogue.openFile(file);
      bo::ObjectSystem& s = *catalogue.sys;
      bo::PersistenceMapper& mapper = *catalogue.mapper;
      TSortamentEx* instance = cattest::addDesignationPattern(s, mapper);
      ASSERT_NE(instance, nullptr);
      // Kept as text, because the object itself goes away with the catalogue at the end of the
      // block.
      instanceId = instance->Get_ObjectID();
    }
    ASSERT_EQ(bus.run(MATERIALS_PROGRAM, {"-RegServer"}), 0);
    client = bus.connect("client");
  }

  struct Answer {
    QString trace;
    int cx = -1, cy = -1, height = -1;
  };
  // Sends one request and reads its answer by attribute name. Four attributes with "Trace" first
  // are expected on each use, also for an unknown instance.
  Answer trace(IPellundProvider& p, const QString& id, const QString& italic, const QString& size) {
    // This spelling and the lower-case "destrace" used further down must both reach the same
    // command.
    p.Request().SetName("DesTrace");
    p.Request().Attributes().Add("ObjectID", id);
    p.Request().Attributes().Add("Italic", italic);
    p.Request().Attributes().Add("FontSize", size);
    p.Execute();
    pellund::IBOAttributeCollection& a = p.Response().Attributes();
    EXPECT_EQ(a.Count(), 4);
    EXPECT_EQ(a.Item(0)->Name(), "Trace");
    return {a.Values("Trace"), a.Values("CX").toInt(), a.Values("CY").toInt(), a.Values("Height").toInt()};
  }

  comtest::PrivateBus bus;
  QDBusConnection client{QString()};
  QString instanceId;
};

TEST_F(DesignationTrace, TwoSizesGiveDifferentExtentsAndAnUnknownInstanceAnEmptyTrace) {
  IPellundProvider p = IPellundProvider::Create(client);
  const Answer small = trace(p, instanceId, "0", "8");
  const Answer large = trace(p, instanceId, "true", "16");
  EXPECT_GT(small.cx, 0);
  EXPECT_LT(small.cx, large.cx);
  EXPECT_LT(small.cy, large.cy);
  // The extents grow with the font size but Height does not: sizes 8 and 16 must give the same
  // one.
  EXPECT_EQ(small.height, large.height);
  EXPECT_GT(small.height, 0);
  EXPECT_TRUE(small.trace.startsWith("<Nodes>") || small.trace.contains("<Nodes"))
      << small.trace.toStdString();
  EXPECT_TRUE(large.trace.contains("ГОСТ 2590-2006"));
  EXPECT_NE(small.trace, large.trace);

  // An unknown instance is no error: the call succeeds, with empty text and zeros.
  const Answer none = trace(p, "VNOSUCHINSTANCE", "0", "8");
  EXPECT_TRUE(none.trace.isEmpty());
  EXPECT_EQ(none.cx, 0);
  EXPECT_EQ(none.cy, 0);
  EXPECT_EQ(none.height, 0);

  // A size that is no number fails the call.
  p.Request().SetName("destrace");
  p.Request().Attributes().Add("ObjectID", instanceId);
  p.Request().Attributes().Add("Italic", "0");
  p.Request().Attributes().Add("FontSize", "large");
  try {
    p.Execute();
    ADD_FAILURE() << "a size that is no number fails the call";
  } catch (const com::RemoteError& e) {
    EXPECT_EQ(e.name(), com::errorFailed());
    EXPECT_EQ(e.message(), "\"large\" не является целым числом");
  }
}

// The sizes a designation is laid out at are 1 to 400; another one is a
// response error, the call itself succeeds.
TEST_F(DesignationTrace, FontSizesOutsideTheRangeAreBadValues) {
  IPellundProvider p = IPellundProvider::Create(client);
  for (const char* size : {"1", "400"}) EXPECT_GT(trace(p, instanceId, "0", size).cx, 0) << size;
  // 0 and 401 lie just outside the two ends. 2147483647 still fits a 32-bit integer, so it must
  // fail on the range and not on the conversion.
  for (const char* size : {"0", "-5", "401", "2147483647"}) {
    p.Request().SetName("destrace");
    p.Request().Attributes().Add("ObjectID", instanceId);
    p.Request().Attributes().Add("Italic", "0");
    p.Request().Attributes().Add("FontSize", size);
    p.Execute();
    EXPECT_EQ(p.Response().ErrorCode(), 4) << size;
    EXPECT_EQ(p.Response().ErrorText(),
              QString("destrace. \"%1\" - недопустимое значение атрибута \"FontSize\"").arg(size));
    // A refused size leaves no attributes at all, unlike an unknown instance, which gets four.
    EXPECT_EQ(p.Response().Attributes().Count(), 0) << size;
  }
}

}  // namespace

// The bus form of requests and responses: what goes in comes out, bad
// values are refused before anything changes.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <optional>

#include "platform/pellund/PellundWire.h"

using namespace pellund;

namespace {

// A text form of a tree that shows order, names, values, depth and flags.
QString dumpAttributes(const IBOAttributeCollection& c, const QString& indent = {}) {
  // Each attribute takes one line, and its sub-attributes follow one space further in: "a" holding
  // "b" gives "a=1" and then " b=2". The mark " !missing" tells that the attribute's own
  // collection refuses absent names. Two trees are compared by comparing these texts.
  QString out;
  for (int i = 0; i < c.Count(); ++i) {
    const IBOAttribute* a = c.Item(i);
    out += indent + a->Name() + "=" + a->Value() + (a->Attributes().AllowMissing() ? "" : " !missing") + "\n";
    out += dumpAttributes(a->Attributes(), indent + " ");
  }
  return out;
}
QString dumpObjects(const IBOObjectCollection& c, const QString& indent = {}) {
  QString out;
  for (int i = 0; i < c.Count(); ++i) {
    const IBOObject* o = c.Item(i);
    // The brackets keep an object's line apart from attribute lines, since its attributes and its
    // child objects share the same indent.
    out += indent + "[" + o->ClassID() + "|" + o->ObjectID() + "|" + o->DisplayName() + "]\n";
    out += dumpAttributes(o->Attributes(), indent + " ");
    out += dumpObjects(o->Objects(), indent + " ");
  }
  return out;
}
QString dump(const IBORequest& r) {
  return r.Name() + (r.Attributes().AllowMissing() ? "" : " !missing") + "\n" +
         dumpAttributes(r.Attributes()) + dumpObjects(r.Objects());
}
// A response is itself the collection of its top-level objects, so it is passed to dumpObjects
// directly.
QString dump(const IBOResponse& r) {
  return QString::number(r.ErrorCode()) + " " + r.ErrorText() + "\n" + dumpAttributes(r.Attributes()) +
         dumpObjects(r);
}

// The values as they are; the bus tests carry them through a real bus.
template <class T>
const T& throughBus(const T& value) {
  // The result refers to the argument. A temporary from toWire() lives until the end of the full
  // expression, so the result has to be used there and not kept.
  return value;
}

// Takes the one message a test sends to it.
class Catcher : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  // Keeps the message for the waiting loop in overBus and answers with an empty reply, so the
  // sender's pending call finishes. Returning true tells Qt that the message was handled; with
  // false Qt would answer with an error of its own.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    caught = message;
    connection.send(message.createReply());
    return true;
  }
  // Empty until a message arrives, which is what overBus waits on.
  std::optional<QDBusMessage> caught;
};

bool haveSessionBus() { return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"); }

// Carries `args` from one connection to another through the session bus, as
// a reply's values travel: packed by one, unpacked by the other. A message
// refused or lost on the way fails the test and answers nothing.
std::optional<QVariantList> overBus(const QVariantList& args, QString* signature = nullptr) {
  // Qt can pack a custom type only after it is registered, so this comes before any argument is
  // sent.
  registerPellundTypes();
  std::optional<QVariantList> result;
  {
    // Two named connections make the message leave the process and come back packed. The inner
    // block ends the life of both objects before disconnectFromBus() below, because Qt frees a
    // connection's name only once no object refers to it.
    QDBusConnection to = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "pellund-to");
    QDBusConnection from = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "pellund-from");
    Catcher catcher;
    const bool ready = to.isConnected() && from.isConnected() &&
                       to.registerVirtualObject("/pellund/test", &catcher, QDBusConnection::SubPath);
    EXPECT_TRUE(ready) << "no connection to the session bus: "
                       << (to.isConnected() ? from : to).lastError().message().toStdString();
    if (ready) {
      // The call goes to the receiver's unique bus name, so no service name has to be claimed.
      QDBusMessage m =
          QDBusMessage::createMethodCall(to.baseService(), "/pellund/test", "test.Pellund", "Carry");
      m.setArguments(args);
      // The reply ends the wait early when the bus refuses the message.
      const QDBusPendingCall pending = from.asyncCall(m, 60000);
      // Sender and receiver share this thread, so events must be processed here for the message to
      // be delivered. The wait ends with the caught message or with a finished call, at the latest
      // through the 60000 ms timeout.
      while (!catcher.caught && !pending.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      if (catcher.caught) {
        // Structures arrive still packed; the caller unpacks them with readResponse() or
        // qdbus_cast.
        result = catcher.caught->arguments();
        if (signature) *signature = catcher.caught->signature();
      } else {
        ADD_FAILURE() << "the message did not arrive: " << pending.error().name().toStdString() << " "
                      << pending.error().message().toStdString();
      }
      // The connection holds a plain pointer to catcher, so the path is unregistered before
      // catcher goes out of scope.
      to.unregisterObject("/pellund/test", QDBusConnection::UnregisterTree);
    }
  }
  QDBusConnection::disconnectFromBus("pellund-to");
  QDBusConnection::disconnectFromBus("pellund-from");
  return result;
}

// Puts into one request the cases an encoding could lose: names differing only in case,
// sub-attributes of equal name, an empty value, characters special to markup, nested objects, an
// object with empty ids, and AllowMissing switched off from its default.
void fillRequest(IBORequest& r) {
  r.SetName("TaskInfo");
  r.Attributes().Add("Filter", "a");
  IBOAttribute* f = r.Attributes().Add("filter", "b");
  f->Attributes().Add("Sub", "1")->Attributes().Add("Deeper", "ё\"<>&\t");
  f->Attributes().Add("Sub", "2");
  r.Attributes().Add("Empty", "");
  r.Attributes().SetAllowMissing(false);
  IBOObject* o = r.Objects().Add("Material", "V1", "Сталь");
  o->Attribute("Name")->Attribute("x")->SetValue("y");
  o->Objects().Add("MaterialGroup", "V2", "Стали")->Attribute("Name")->SetValue("z");
  r.Objects().Add("Shape", "", "");
}

}  // namespace

TEST(PellundWire, RoundTripsRequestsAndResponsesWithOrderDuplicatesAndDepth) {
  IBORequest request;
  fillRequest(request);
  IBORequest back;
  fromWire(throughBus(toWire(request)), back);
  EXPECT_EQ(dump(back), dump(request));

  IBOResponse response;
  response.Attributes().Add("AliasName", "one");
  response.Attributes().Add("AliasName", "two");
  // Two positions move down together: level through nested objects, attrs through attributes
  // nested under "Deep". After 100 rounds both chains are 100 levels deeper.
  IBOObjectCollection* level = &response;
  IBOAttributeCollection* attrs = &response.Attributes().Add("Deep")->Attributes();
  for (int i = 0; i < 100; ++i) {
    IBOObject* o = level->Add("Node", QString::number(i), "узел");
    o->Attribute("Level")->SetAsInteger(i);
    level = &o->Objects();
    attrs = &attrs->Add(QString::number(i))->Attributes();
  }
  response.SetError(3, "Properties. Отсутствует атрибут \"ClassID\"");
  IBOResponse responseBack;
  // An object already in the target shows that decoding replaces the content. Had it been merged,
  // "Old" would appear in the dump.
  responseBack.Add("Old", "old", "old");
  fromWire(throughBus(toWire(response)), responseBack);
  EXPECT_EQ(dump(responseBack), dump(response));

  IBORequest empty;
  IBORequest emptyBack;
  // The target starts full, so an empty value has to clear its name, attributes and objects and
  // set AllowMissing back to true.
  fillRequest(emptyBack);
  fromWire(throughBus(toWire(empty)), emptyBack);
  EXPECT_EQ(dump(emptyBack), dump(empty));
}

TEST(PellundWire, BusSignaturesAreTheDocumentedOnes) {
  registerPellundTypes();
  // Qt derives the signature from what the streaming operators write, so a field added or
  // reordered there without changing the constant fails here.
  EXPECT_STREQ(QDBusMetaType::typeToSignature(QMetaType::fromType<WireRequest>()), RequestSignature);
  EXPECT_STREQ(QDBusMetaType::typeToSignature(QMetaType::fromType<WireResponse>()), ResponseSignature);
}

TEST(PellundWire, EncodesInPreOrderWithParentIndexes) {
  IBORequest request;
  fillRequest(request);
  const WireRequest w = toWire(request);
  ASSERT_EQ(w.tree.attributes.size(), 6);
  // The pre-order list is Filter, filter, Sub, Deeper, Sub, Empty. Both "Sub" items name index 1,
  // the second filter, and "Deeper" names index 2, the first "Sub". The others are at the top
  // level.
  const int parents[] = {-1, -1, 1, 2, 1, -1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(w.tree.attributes[i].parent, parents[i]) << i;
  EXPECT_FALSE(w.allowMissing);
  ASSERT_EQ(w.tree.objects.size(), 3);
  // MaterialGroup, at index 1, lies inside Material at index 0. Shape comes after the whole of
  // that branch and is back at the top level.
  EXPECT_EQ(w.tree.objects[1].parent, 0);
  EXPECT_EQ(w.tree.objects[2].parent, -1);
  ASSERT_EQ(w.tree.objectAttributes.size(), 3);
  // The attributes of all objects share one list: "Name" and its child "x" for object 0, then
  // "Name" for object 1. Here "x" has index 1, and its parent 0 is an index into this list, not
  // into the list of objects.
  EXPECT_EQ(w.tree.objectAttributes[1].object, 0);
  EXPECT_EQ(w.tree.objectAttributes[1].parent, 0);
  EXPECT_EQ(w.tree.objectAttributes[2].object, 1);
}

TEST(PellundWire, RefusesMalformedValuesAndLeavesTheTargetAlone) {
  const auto attr = [](int parent) { return WireAttribute{parent, "a", "v"}; };
  const auto obj = [](int parent) { return WireObject{parent, "Material", "V1", "n"}; };
  // A parent must be -1 or the index of an earlier element, so an element naming itself, a later
  // one or -2 is refused. An object attribute must also name an existing object, and its parent
  // must belong to that same object: in the case with two objects, attribute 1 is of object 1 but
  // its parent 0 is of object 0.
  const struct {
    const char* what;
    WireTree tree;
  } cases[] = {
      {"attribute parent is itself", {{attr(0)}, {}, {}}},
      {"attribute parent follows it", {{attr(-1), attr(2), attr(-1)}, {}, {}}},
      {"attribute parent below -1", {{attr(-2)}, {}, {}}},
      {"object parent is itself", {{}, {obj(0)}, {}}},
      {"object attribute of no object", {{}, {obj(-1)}, {{1, -1, "a", "v"}}}},
      {"object attribute of a negative object", {{}, {obj(-1)}, {{-1, -1, "a", "v"}}}},
      {"object attribute parent of another object",
       {{}, {obj(-1), obj(-1)}, {{0, -1, "a", "v"}, {1, 0, "b", "v"}}}},
      {"object attribute parent follows it", {{}, {obj(-1)}, {{0, 1, "a", "v"}, {0, -1, "b", "v"}}}},
  };
  for (const auto& c : cases) {
    IBORequest target;
    // A filled target makes a partial change visible: the name "x" or any element taken over
    // before the refusal would alter the dump.
    fillRequest(target);
    const QString before = dump(target);
    WireRequest w;
    w.name = "x";
    w.tree = c.tree;
    EXPECT_THROW(fromWire(w, target), WireError) << c.what;
    EXPECT_EQ(dump(target), before) << c.what;
    IBOResponse response;
    EXPECT_THROW(fromWire(WireResponse{c.tree, 0, {}}, response), WireError) << c.what;
  }
}

TEST(PellundWire, RefusesTextsTheBusCannotCarry) {
  // The zero character is joined on separately, since a plain literal would be cut at it and leave
  // just "a".
  const QString nul = QString("a") + QChar(u'\0') + "b";
  IBORequest byName;
  byName.SetName(nul);
  EXPECT_THROW(toWire(byName), WireError);
  IBORequest byValue;
  // The text sits one level down, so the check has to reach nested attributes and not just the top
  // level.
  byValue.Attributes().Add("x")->Attributes().Add("y", nul);
  EXPECT_THROW(toWire(byValue), WireError);
  IBOResponse byObject;
  byObject.Add("Material", nul, "");
  EXPECT_THROW(toWire(byObject), WireError);
  IBOResponse byError;
  byError.SetError(1, nul);
  EXPECT_THROW(toWire(byError), WireError);
}

// A list as large as GetObjects of every material answers, with every kind
// of item, through a real bus: what the tree packs is what the documented
// lists carry, in both directions, field by field.
TEST(PellundWire, LargeResponseTravelsStraightFromAndIntoTheTree) {
  auto response = std::make_shared<IBOResponse>();
  response->Attributes().Add("Count", "20000")->Attributes().Add("Sub", "ё");
  for (int i = 0; i < 20000; ++i) {
    IBOObject* o =
        response->Add("Material", QString("{%1-ID}").arg(i), QString("Сплав %1 ГОСТ 1050-88").arg(i));
    o->Attribute("Name")->SetValue(QString("Сплав %1").arg(i));
    // The value is empty for every third object (0, 3, 6 and so on), so empty and filled texts
    // alternate within the large list.
    o->Attribute("Description")->SetValue(i % 3 ? "образец" : "");
    o->Attribute("Properties")
        ->Attributes()
        .Add("PropCode", QString::number(i))
        ->Attributes()
        .Add("Value", "1,5");
    // Asking for the name is enough to add it, which gives each object an attribute with an empty
    // value.
    o->Attribute("Document");
    // One object in a thousand gets a child, 20 in all, so later objects on the wire have indexes
    // that differ from i: material 1 is at index 2.
    if (i % 1000 == 0) o->Objects().Add("Processing", "P", "обработка")->Attribute("Name")->SetValue("x");
  }
  response->SetError(12, "Ошибка \"базы\"");
  const QString expected = dump(*response);

  if (!haveSessionBus()) GTEST_SKIP() << "no session bus";
  QString signature;
  // The same response is sent twice in one message, first packed from the tree and then from the
  // flat lists.
  const auto carried =
      overBus({responseOnWire(response), QVariant::fromValue(toWire(*response))}, &signature);
  ASSERT_TRUE(carried);
  // A message's signature is that of its arguments joined together, so two equal halves show that
  // both ways of packing give the same type.
  EXPECT_EQ(signature, QString(ResponseSignature) + ResponseSignature);
  ASSERT_EQ(carried->size(), 2);
  // Both values are read both ways, straight into a tree and through the lists, so each writer is
  // checked against each reader.
  for (const QVariant& value : *carried) {
    IBOResponse straight;
    straight.Add("Old", "old", "old");
    readResponse(value, straight);
    EXPECT_EQ(dump(straight), expected);
    IBOResponse throughLists;
    fromWire(qdbus_cast<WireResponse>(value), throughLists);
    EXPECT_EQ(dump(throughLists), expected);
  }
}

TEST(PellundWire, ReadingAMalformedResponseLeavesTheTargetAlone) {
  const auto obj = [](int parent) { return WireObject{parent, "Material", "V1", "n"}; };
  // In turn: an attribute that is its own parent, an object that is its own parent, an attribute
  // of object 1 where only object 0 exists, and an attribute whose parent belongs to another
  // object.
  const WireTree trees[] = {
      {{{-1, "a", "v"}, {1, "b", "v"}}, {}, {}},
      {{}, {obj(0)}, {}},
      {{}, {obj(-1)}, {{1, -1, "a", "v"}}},
      {{}, {obj(-1), obj(-1)}, {{0, -1, "a", "v"}, {1, 0, "b", "v"}}},
  };
  QVariantList args;
  // The bad values are built from flat lists because a response tree holds no indexes and so could
  // not express them.
  for (const WireTree& t : trees) args << QVariant::fromValue(WireResponse{t, 0, {}});
  if (!haveSessionBus()) GTEST_SKIP() << "no session bus";
  const auto carried = overBus(args);
  ASSERT_TRUE(carried);
  ASSERT_EQ(carried->size(), args.size());
  for (qsizetype i = 0; i < carried->size(); ++i) {
    IBOResponse target;
    // The target has an object, an attribute and an error, so the dump shows a change to any of
    // these made before the refusal.
    target.Add("Material", "V9", "kept")->Attribute("Name")->SetValue("n");
    target.SetError(1, "before");
    const QString before = dump(target);
    EXPECT_THROW(readResponse(carried->at(i), target), WireError) << i;
    EXPECT_EQ(dump(target), before) << i;
  }
}

TEST(PellundWire, ResponseStraightFromTheTreeRefusesTextsTheBusCannotCarry) {
  const QString nul = QString("a") + QChar(u'\0') + "b";
  auto byValue = std::make_shared<IBOResponse>();
  byValue->Add("Material", "V1", "")->Attribute("Name")->Attributes().Add("x", nul);
  // The refusal comes while the value is being wrapped, before anything is handed to the bus.
  EXPECT_THROW(responseOnWire(byValue), WireError);
  auto byError = std::make_shared<IBOResponse>();
  byError->SetError(1, nul);
  EXPECT_THROW(responseOnWire(byError), WireError);
  registerPellundTypes();
  // ResponseOnWire must have the signature of WireResponse, since a receiver reads either one as
  // the same type.
  EXPECT_STREQ(QDBusMetaType::typeToSignature(QMetaType::fromType<ResponseOnWire>()), ResponseSignature);
}

// A call within one connection is not packed: the reply's value arrives as
// the server made it, and reads the same.
TEST(PellundWire, ResponseHandedOverWithoutTheBusReadsTheSame) {
  auto response = std::make_shared<IBOResponse>();
  response->Add("Material", "V1", "Сталь")->Attribute("Name")->Attributes().Add("Sub", "1");
  response->Attributes().Add("Count", "1");
  response->SetError(2, "текст");
  IBOResponse read;
  // The variant here holds the ResponseOnWire itself and not packed bus data, so readResponse()
  // has to recognise that type as well.
  readResponse(responseOnWire(response), read);
  EXPECT_EQ(dump(read), dump(*response));
  IBOResponse fromLists;
  // The third form readResponse() accepts is a plain WireResponse, again without any packing.
  readResponse(QVariant::fromValue(toWire(*response)), fromLists);
  EXPECT_EQ(dump(fromLists), dump(*response));
}

#pragma once
// The bus form of requests and responses: flat arrays in pre-order where
// each element names its parent by index (-1 for the top level), so order,
// duplicate names and any depth survive, and a whole request or response
// travels as one value.
//   attributes         A  = a(iss)   (parent, name, value)
//   result objects     O  = a(isss)  (parent, classId, objectId, displayName)
//   object attributes  OA = a(iiss)  (object, parent attribute in OA or -1, name, value)
//   request            R  = (sba(iss)a(isss)a(iiss))   name, AllowMissing, A, O, OA
//   response           S  = (a(iss)a(isss)a(iiss)is)   A, O, OA, error code, error text
#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <memory>

#include "platform/pellund/Pellund.h"

namespace pellund {

inline constexpr char RequestSignature[] = "(sba(iss)a(isss)a(iiss))";
inline constexpr char ResponseSignature[] = "(a(iss)a(isss)a(iiss)is)";

struct WireAttribute {
  int parent = -1;
  QString name;
  QString value;
};
struct WireObject {
  int parent = -1;
  QString classId;
  QString objectId;
  QString displayName;
};
struct WireObjectAttribute {
  int object = 0;
  int parent = -1;
  QString name;
  QString value;
};

struct WireTree {
  QList<WireAttribute> attributes;
  QList<WireObject> objects;
  QList<WireObjectAttribute> objectAttributes;
};

struct WireRequest {
  QString name;
  bool allowMissing = true;
  WireTree tree;
};

struct WireResponse {
  WireTree tree;
  int errorCode = 0;
  QString errorText;
};

// A malformed bus value (a parent index out of order, an object index out
// of range) or a text the bus cannot carry (U+0000).
class WireError : public PellundError {
 public:
  using PellundError::PellundError;
};

// Encoding throws WireError for a text holding U+0000.
WireRequest toWire(const IBORequest& request);
WireResponse toWire(const IBOResponse& response);
// Decoding replaces the target's name, attributes, objects (and error) with
// the value's; throws WireError for a malformed value, leaving the target
// unchanged.
void fromWire(const WireRequest& wire, IBORequest& request);
void fromWire(const WireResponse& wire, IBOResponse& response);

// A response as a bus value of signature S, packed straight from its tree
// (no flat lists in between): the same bytes as toWire() gives. The tree is
// shared so that it lives until the reply holding it is sent.
struct ResponseOnWire {
  std::shared_ptr<const IBOResponse> response;
};
// Checks that the bus can carry every text of the response (throws
// WireError for U+0000) and wraps it for a reply.
QVariant responseOnWire(std::shared_ptr<const IBOResponse> response);
// Reads a response value of a reply (a bus value of signature S, or a
// WireResponse) straight into `response`, replacing its attributes, objects
// and error; throws WireError for a malformed value, leaving it unchanged.
void readResponse(const QVariant& value, IBOResponse& response);

// Registers the types above with the bus; call once before the first call.
void registerPellundTypes();

QDBusArgument& operator<<(QDBusArgument& a, const WireAttribute& v);
const QDBusArgument& operator>>(const QDBusArgument& a, WireAttribute& v);
QDBusArgument& operator<<(QDBusArgument& a, const WireObject& v);
const QDBusArgument& operator>>(const QDBusArgument& a, WireObject& v);
QDBusArgument& operator<<(QDBusArgument& a, const WireObjectAttribute& v);
const QDBusArgument& operator>>(const QDBusArgument& a, WireObjectAttribute& v);
QDBusArgument& operator<<(QDBusArgument& a, const WireRequest& v);
const QDBusArgument& operator>>(const QDBusArgument& a, WireRequest& v);
QDBusArgument& operator<<(QDBusArgument& a, const WireResponse& v);
const QDBusArgument& operator>>(const QDBusArgument& a, WireResponse& v);
QDBusArgument& operator<<(QDBusArgument& a, const ResponseOnWire& v);
const QDBusArgument& operator>>(const QDBusArgument& a, ResponseOnWire& v);

}  // namespace pellund

Q_DECLARE_METATYPE(pellund::WireAttribute)
Q_DECLARE_METATYPE(pellund::WireObject)
Q_DECLARE_METATYPE(pellund::WireObjectAttribute)
Q_DECLARE_METATYPE(pellund::WireRequest)
Q_DECLARE_METATYPE(pellund::WireResponse)
Q_DECLARE_METATYPE(pellund::ResponseOnWire)

/*
 * Converts requests and responses to and from the flat lists that travel over D-Bus. In a list a
 * parent stands before its children, and a child names its parent by list index, with -1 for the
 * top level; attributes of result objects share one list and also carry their object's index.
 * Outgoing trees become lists through toWire, or a response is written straight from its tree by
 * writeResponse. Incoming indexes are checked before the target request or response is changed.
 * The stream operators and the hand-written reader and writer must agree on field order.
 */
#include "platform/pellund/PellundWire.h"

#include <QDBusMetaType>
#include <type_traits>
#include <utility>
#include <vector>

namespace pellund {
namespace {

// A QString can hold U+0000 but a D-Bus string cannot, so such a text is refused here with a
// WireError.
void checkText(const QString& text) {
  if (text.contains(QChar(u'\0'))) throw WireError("Текст содержит символ U+0000, который шина не передает");
}

// Pre-order walks without recursion: each item follows its parent, children
// in collection order; `visit` gets the item and its parent's index and
// answers the item's own.
template <class Collection, class Children, class Visit>
void walk(const Collection& top, Children children, Visit visit) {
  using Item = std::remove_pointer_t<decltype(top.Item(0))>;
  std::vector<std::pair<const Item*, int>> stack;
  // Pushed in reverse so that the first item is on top. For A with child B, followed by C, the
  // visits are A (parent -1, index 0), B (parent 0, index 1) and C (parent -1, index 2).
  for (int i = top.Count() - 1; i >= 0; --i) stack.emplace_back(top.Item(i), -1);
  while (!stack.empty()) {
    // A copy, because pop_back destroys the stack entry it came from.
    const auto [item, parent] = stack.back();
    stack.pop_back();
    // The visit comes before the children are pushed, since its answer is the parent index they
    // carry.
    const int index = visit(*item, parent);
    const Collection& below = children(*item);
    for (int i = below.Count() - 1; i >= 0; --i) stack.emplace_back(below.Item(i), index);
  }
}

template <class Visit>
void walkAttributes(const IBOAttributeCollection& top, Visit visit) {
  // The lambda's return type is spelled out because a deduced one would return the collection by
  // value, and it cannot be copied.
  walk(
      top, [](const IBOAttribute& a) -> const IBOAttributeCollection& { return a.Attributes(); }, visit);
}

// Goes through nested result objects but not their attributes; the callers walk those object by
// object.
template <class Visit>
void walkObjects(const IBOObjectCollection& top, Visit visit) {
  walk(
      top, [](const IBOObject& o) -> const IBOObjectCollection& { return o.Objects(); }, visit);
}

// Flattens both trees into w, where an item's index is its position after the append. The lists
// should be empty at the start, as the returned indexes count from the front of the whole list.
void encodeTree(const IBOAttributeCollection& attributes, const IBOObjectCollection& objects, WireTree& w) {
  walkAttributes(attributes, [&w](const IBOAttribute& a, int parent) {
    checkText(a.Name());
    checkText(a.Value());
    w.attributes.append({parent, a.Name(), a.Value()});
    return int(w.attributes.size()) - 1;
  });
  walkObjects(objects, [&w](const IBOObject& o, int parent) {
    checkText(o.ClassID());
    checkText(o.ObjectID());
    checkText(o.DisplayName());
    w.objects.append({parent, o.ClassID(), o.ObjectID(), o.DisplayName()});
    const int index = int(w.objects.size()) - 1;
    // Parent indexes point into the list shared by the objects, not into a list of this object's
    // own. If object 0 has two attributes and object 1 has Z with child W, Z gets index 2 and
    // parent -1, and W gets index 3 and parent 2.
    walkAttributes(o.Attributes(), [&w, index](const IBOAttribute& a, int parentAttr) {
      checkText(a.Name());
      checkText(a.Value());
      w.objectAttributes.append({index, parentAttr, a.Name(), a.Value()});
      return int(w.objectAttributes.size()) - 1;
    });
    return index;
  });
}

void checkAttributes(const IBOAttributeCollection& attributes) {
  walkAttributes(attributes, [](const IBOAttribute& a, int) {
    checkText(a.Name());
    checkText(a.Value());
    // The answer would be the children's parent index, which this walk ignores, so a constant will
    // do.
    return 0;
  });
}

// Covers the texts that writeResponse sends, because that function writes them unchecked. It
// builds no lists, which is what toWire would cost for the same check.
void checkResponse(const IBOResponse& response) {
  checkText(response.ErrorText());
  checkAttributes(response.Attributes());
  walkObjects(response, [](const IBOObject& o, int) {
    checkText(o.ClassID());
    checkText(o.ObjectID());
    checkText(o.DisplayName());
    checkAttributes(o.Attributes());
    return 0;
  });
}

// The response value S written from the tree in the order toWire() lists
// it; a null response is the empty one.
void writeResponse(QDBusArgument& a, const IBOResponse* r) {
  a.beginStructure();
  // The three arrays are opened and closed even for a null response, as an empty array still
  // carries its element type and so keeps the value's signature the same.
  a.beginArray(QMetaType::fromType<WireAttribute>());
  if (r) {
    int next = 0;
    walkAttributes(r->Attributes(), [&a, &next](const IBOAttribute& x, int parent) {
      a.beginStructure();
      a << parent << x.Name() << x.Value();
      a.endStructure();
      // Nothing is stored here, so a running counter stands in for the list position that
      // encodeTree would return.
      return next++;
    });
  }
  a.endArray();
  a.beginArray(QMetaType::fromType<WireObject>());
  if (r) {
    int next = 0;
    walkObjects(*r, [&a, &next](const IBOObject& o, int parent) {
      a.beginStructure();
      a << parent << o.ClassID() << o.ObjectID() << o.DisplayName();
      a.endStructure();
      return next++;
    });
  }
  a.endArray();
  a.beginArray(QMetaType::fromType<WireObjectAttribute>());
  if (r) {
    int nextObject = 0;
    int next = 0;
    // This second walk must visit the objects in the same order as the one above, because
    // nextObject has to give each object the number it got there. next lives outside the visitor
    // so that attribute numbers run on from one object to the next.
    walkObjects(*r, [&a, &nextObject, &next](const IBOObject& o, int) {
      const int object = nextObject++;
      walkAttributes(o.Attributes(), [&a, &next, object](const IBOAttribute& x, int parent) {
        a.beginStructure();
        a << object << parent << x.Name() << x.Value();
        a.endStructure();
        return next++;
      });
      return object;
    });
  }
  a.endArray();
  a << (r ? r->ErrorCode() : 0) << (r ? r->ErrorText() : QString());
  a.endStructure();
}

// Never returns normally, and the callers rely on that: the parent index is used right after the
// check.
void badParent(const char* what, qsizetype index, int parent) {
  throw WireError(
      QString("Неверная ссылка на родителя %1 у элемента %2 (%3)").arg(parent).arg(index).arg(what));
}

// Checks the whole value before anything is built, so a bad value changes
// nothing.
void checkTree(const WireTree& w) {
  for (qsizetype i = 0; i < w.attributes.size(); ++i) {
    const int p = w.attributes[i].parent;
    // A parent must come earlier in the list: for item 2 only -1, 0 and 1 pass. This rules out
    // self-references and cycles, and lets decodeTree find each parent already built.
    if (p < -1 || p >= i) badParent("атрибут", i, p);
  }
  for (qsizetype i = 0; i < w.objects.size(); ++i) {
    const int p = w.objects[i].parent;
    if (p < -1 || p >= i) badParent("объект", i, p);
  }
  for (qsizetype i = 0; i < w.objectAttributes.size(); ++i) {
    const WireObjectAttribute& a = w.objectAttributes[i];
    if (a.object < 0 || a.object >= w.objects.size())
      throw WireError(QString("Неверный номер объекта %1 у атрибута объекта %2").arg(a.object).arg(i));
    // A nested attribute must belong to the same object as its parent. The range tests come first,
    // so the parent index is valid by the time it is used to look up that object.
    if (a.parent < -1 || a.parent >= i || (a.parent >= 0 && w.objectAttributes[a.parent].object != a.object))
      badParent("атрибут объекта", i, a.parent);
  }
}

// Expects lists that passed checkTree, since it uses their indexes unchecked, and appends to the
// targets, so the callers clear them first. The pointer tables stay valid while the trees grow,
// because collections hold their items through unique_ptr.
void decodeTree(const WireTree& w, IBOAttributeCollection& attributes, IBOObjectCollection& objects) {
  std::vector<IBOAttribute*> attr(size_t(w.attributes.size()));
  for (qsizetype i = 0; i < w.attributes.size(); ++i) {
    const WireAttribute& a = w.attributes[i];
    IBOAttributeCollection& target = a.parent < 0 ? attributes : attr[size_t(a.parent)]->Attributes();
    attr[size_t(i)] = target.Add(a.name, a.value);
  }
  std::vector<IBOObject*> obj(size_t(w.objects.size()));
  for (qsizetype i = 0; i < w.objects.size(); ++i) {
    const WireObject& o = w.objects[i];
    IBOObjectCollection& target = o.parent < 0 ? objects : obj[size_t(o.parent)]->Objects();
    obj[size_t(i)] = target.Add(o.classId, o.objectId, o.displayName);
  }
  // Has to follow the objects, whose pointers it needs. A top-level attribute goes to its object,
  // a nested one to its parent attribute; the object number is not needed for the latter, as
  // checkTree has matched it with the parent's.
  std::vector<IBOAttribute*> objAttr(size_t(w.objectAttributes.size()));
  for (qsizetype i = 0; i < w.objectAttributes.size(); ++i) {
    const WireObjectAttribute& a = w.objectAttributes[i];
    IBOAttributeCollection& target =
        a.parent < 0 ? obj[size_t(a.object)]->Attributes() : objAttr[size_t(a.parent)]->Attributes();
    objAttr[size_t(i)] = target.Add(a.name, a.value);
  }
}

// Reads the value S straight into a new tree, checking each parent as it
// comes, and swaps it in only when the whole value was sound.
void readResponseValue(const QDBusArgument& a, IBOResponse& response) {
  IBOResponse fresh;
  QString name, value;
  a.beginStructure();
  std::vector<IBOAttribute*> attr;
  a.beginArray();
  while (!a.atEnd()) {
    int parent = -1;
    a.beginStructure();
    a >> parent >> name >> value;
    a.endStructure();
    // The size before the push is this item's own index, so a parent below it has already been
    // read and its pointer is in the table.
    const auto i = qsizetype(attr.size());
    if (parent < -1 || parent >= i) badParent("атрибут", i, parent);
    IBOAttributeCollection& target = parent < 0 ? fresh.Attributes() : attr[size_t(parent)]->Attributes();
    attr.push_back(target.Add(name, value));
  }
  a.endArray();
  std::vector<IBOObject*> obj;
  QString classId, objectId, displayName;
  a.beginArray();
  while (!a.atEnd()) {
    int parent = -1;
    a.beginStructure();
    a >> parent >> classId >> objectId >> displayName;
    a.endStructure();
    const auto i = qsizetype(obj.size());
    if (parent < -1 || parent >= i) badParent("объект", i, parent);
    IBOObjectCollection& target = parent < 0 ? fresh : obj[size_t(parent)]->Objects();
    obj.push_back(target.Add(classId, objectId, displayName));
  }
  a.endArray();
  // The object number is kept beside the pointer so that a nested attribute can be compared with
  // its parent's object.
  std::vector<std::pair<IBOAttribute*, int>> objAttr;  // with its object
  a.beginArray();
  while (!a.atEnd()) {
    int object = 0, parent = -1;
    a.beginStructure();
    a >> object >> parent >> name >> value;
    a.endStructure();
    const auto i = qsizetype(objAttr.size());
    // The object array has been read in full by now, so its size is the final limit for this
    // number.
    if (object < 0 || object >= qsizetype(obj.size()))
      throw WireError(QString("Неверный номер объекта %1 у атрибута объекта %2").arg(object).arg(i));
    if (parent < -1 || parent >= i || (parent >= 0 && objAttr[size_t(parent)].second != object))
      badParent("атрибут объекта", i, parent);
    IBOAttributeCollection& target =
        parent < 0 ? obj[size_t(object)]->Attributes() : objAttr[size_t(parent)].first->Attributes();
    objAttr.emplace_back(target.Add(name, value), object);
  }
  a.endArray();
  int code = 0;
  QString text;
  a >> code >> text;
  a.endStructure();
  // Reached only after the whole value was read. The swaps exchange the items alone, so the
  // response keeps its AllowMissing setting, and the old items are destroyed together with fresh.
  response.Attributes().Swap(fresh.Attributes());
  response.Swap(fresh);
  response.SetError(code, text);
}

template <class T>
void writeList(QDBusArgument& a, const QList<T>& list) {
  // The element type is given explicitly, so an empty list is written with the same signature as a
  // filled one.
  a.beginArray(QMetaType::fromType<T>());
  for (const T& v : list) a << v;
  a.endArray();
}

template <class T>
void readList(const QDBusArgument& a, QList<T>& list) {
  // A target that is used again must not keep its earlier entries in front of the new ones.
  list.clear();
  a.beginArray();
  while (!a.atEnd()) {
    T v;
    a >> v;
    list.append(std::move(v));
  }
  a.endArray();
}

}  // namespace

WireRequest toWire(const IBORequest& request) {
  checkText(request.Name());
  WireRequest w;
  w.name = request.Name();
  // Only the setting of the request's top collection travels; those of nested collections do not.
  w.allowMissing = request.Attributes().AllowMissing();
  encodeTree(request.Attributes(), request.Objects(), w.tree);
  return w;
}

WireResponse toWire(const IBOResponse& response) {
  checkText(response.ErrorText());
  WireResponse w;
  // The response is passed as its own collection of result objects.
  encodeTree(response.Attributes(), response, w.tree);
  w.errorCode = response.ErrorCode();
  w.errorText = response.ErrorText();
  return w;
}

void fromWire(const WireRequest& wire, IBORequest& request) {
  // Comes before the first change, so a bad index throws while the request still has its old
  // content. Clearing follows because decodeTree only appends.
  checkTree(wire.tree);
  request.SetName(wire.name);
  request.Attributes().Clear();
  request.Objects().Clear();
  request.Attributes().SetAllowMissing(wire.allowMissing);
  decodeTree(wire.tree, request.Attributes(), request.Objects());
}

// Works in the same order as for a request, but the wire form has no AllowMissing for a response,
// so the target's setting stays as it was.
void fromWire(const WireResponse& wire, IBOResponse& response) {
  checkTree(wire.tree);
  response.Attributes().Clear();
  response.Clear();
  decodeTree(wire.tree, response.Attributes(), response);
  response.SetError(wire.errorCode, wire.errorText);
}

QVariant responseOnWire(std::shared_ptr<const IBOResponse> response) {
  // The pointer must not be null here. Texts are checked now because writeResponse does not check
  // them; the tree is shared and not copied, so a change made before it is written would escape
  // this check.
  checkResponse(*response);
  return QVariant::fromValue(ResponseOnWire{std::move(response)});
}

void readResponse(const QVariant& value, IBOResponse& response) {
  // A value from the bus arrives as a QDBusArgument, still marshalled, and is read directly into a
  // tree without the intermediate lists.
  if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
    readResponseValue(value.value<QDBusArgument>(), response);
  } else if (value.metaType() == QMetaType::fromType<ResponseOnWire>()) {
    // A call within one connection hands the server's value over as it is.
    const std::shared_ptr<const IBOResponse> sent = value.value<ResponseOnWire>().response;
    // A null pointer counts as the empty response, as in writeResponse. Going through toWire gives
    // the receiver its own copy of the tree, so it can change it without touching the sender's.
    fromWire(sent ? toWire(*sent) : WireResponse(), response);
  } else {
    fromWire(qvariant_cast<WireResponse>(value), response);
  }
}

void registerPellundTypes() {
  // A local static is initialised once, even when first calls run at the same time, so later calls
  // do not register the types again.
  static const bool done = [] {
    qDBusRegisterMetaType<WireAttribute>();
    qDBusRegisterMetaType<WireObject>();
    qDBusRegisterMetaType<WireObjectAttribute>();
    qDBusRegisterMetaType<QList<WireAttribute>>();
    qDBusRegisterMetaType<QList<WireObject>>();
    qDBusRegisterMetaType<QList<WireObjectAttribute>>();
    qDBusRegisterMetaType<WireRequest>();
    qDBusRegisterMetaType<WireResponse>();
    qDBusRegisterMetaType<ResponseOnWire>();
    return true;
  }();
  (void)done;
}

// writeResponse and readResponseValue spell out this same layout of parent, name and value by
// hand, so a change of fields must be made there too.
QDBusArgument& operator<<(QDBusArgument& a, const WireAttribute& v) {
  a.beginStructure();
  a << v.parent << v.name << v.value;
  a.endStructure();
  return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, WireAttribute& v) {
  a.beginStructure();
  a >> v.parent >> v.name >> v.value;
  a.endStructure();
  return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const WireObject& v) {
  a.beginStructure();
  a << v.parent << v.classId << v.objectId << v.displayName;
  a.endStructure();
  return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, WireObject& v) {
  a.beginStructure();
  a >> v.parent >> v.classId >> v.objectId >> v.displayName;
  a.endStructure();
  return a;
}
// The object number goes before the parent; both are integers, so swapping them on one side would
// not show in the signature.
QDBusArgument& operator<<(QDBusArgument& a, const WireObjectAttribute& v) {
  a.beginStructure();
  a << v.object << v.parent << v.name << v.value;
  a.endStructure();
  return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, WireObjectAttribute& v) {
  a.beginStructure();
  a >> v.object >> v.parent >> v.name >> v.value;
  a.endStructure();
  return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const WireRequest& v) {
  a.beginStructure();
  a << v.name << v.allowMissing;
  writeList(a, v.tree.attributes);
  writeList(a, v.tree.objects);
  writeList(a, v.tree.objectAttributes);
  a.endStructure();
  return a;
}
// Fills the lists as they come, without checking their indexes; fromWire does that before it
// builds a request.
const QDBusArgument& operator>>(const QDBusArgument& a, WireRequest& v) {
  a.beginStructure();
  a >> v.name >> v.allowMissing;
  readList(a, v.tree.attributes);
  readList(a, v.tree.objects);
  readList(a, v.tree.objectAttributes);
  a.endStructure();
  return a;
}
// Must give the same layout as writeResponse, three lists and then the error, because
// readResponseValue reads a response from the bus whichever of the two wrote it.
QDBusArgument& operator<<(QDBusArgument& a, const WireResponse& v) {
  a.beginStructure();
  writeList(a, v.tree.attributes);
  writeList(a, v.tree.objects);
  writeList(a, v.tree.objectAttributes);
  a << v.errorCode << v.errorText;
  a.endStructure();
  return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, WireResponse& v) {
  a.beginStructure();
  readList(a, v.tree.attributes);
  readList(a, v.tree.objects);
  readList(a, v.tree.objectAttributes);
  a >> v.errorCode >> v.errorText;
  a.endStructure();
  return a;
}

QDBusArgument& operator<<(QDBusArgument& a, const ResponseOnWire& v) {
  writeResponse(a, v.response.get());
  return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, ResponseOnWire& v) {
  // Reads into a new response, so other holders of the pointer v had before are not affected, and
  // v keeps that pointer if the read throws.
  auto response = std::make_shared<IBOResponse>();
  readResponseValue(a, *response);
  v.response = std::move(response);
  return a;
}

}  // namespace pellund

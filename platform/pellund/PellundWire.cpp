#include "platform/pellund/PellundWire.h"

#include <QDBusMetaType>
#include <utility>
#include <vector>

namespace pellund {
namespace {

void checkText(const QString& text) {
  if (text.contains(QChar(u'\0'))) throw WireError("Текст содержит символ U+0000, который шина не передает");
}

// Pre-order walk without recursion: each attribute follows its parent,
// children in collection order.
template <class Emit>
void walkAttributes(const IBOAttributeCollection& top, Emit visit) {
  std::vector<std::pair<const IBOAttribute*, int>> stack;
  for (int i = top.Count() - 1; i >= 0; --i) stack.emplace_back(top.Item(i), -1);
  while (!stack.empty()) {
    const auto [a, parent] = stack.back();
    stack.pop_back();
    checkText(a->Name());
    checkText(a->Value());
    const int index = visit(*a, parent);
    const IBOAttributeCollection& children = a->Attributes();
    for (int i = children.Count() - 1; i >= 0; --i) stack.emplace_back(children.Item(i), index);
  }
}

void encodeTree(const IBOAttributeCollection& attributes, const IBOObjectCollection& objects, WireTree& w) {
  walkAttributes(attributes, [&w](const IBOAttribute& a, int parent) {
    w.attributes.append({parent, a.Name(), a.Value()});
    return int(w.attributes.size()) - 1;
  });
  std::vector<std::pair<const IBOObject*, int>> stack;
  for (int i = objects.Count() - 1; i >= 0; --i) stack.emplace_back(objects.Item(i), -1);
  while (!stack.empty()) {
    const auto [o, parent] = stack.back();
    stack.pop_back();
    checkText(o->ClassID());
    checkText(o->ObjectID());
    checkText(o->DisplayName());
    w.objects.append({parent, o->ClassID(), o->ObjectID(), o->DisplayName()});
    const int index = int(w.objects.size()) - 1;
    walkAttributes(o->Attributes(), [&w, index](const IBOAttribute& a, int parentAttr) {
      w.objectAttributes.append({index, parentAttr, a.Name(), a.Value()});
      return int(w.objectAttributes.size()) - 1;
    });
    const IBOObjectCollection& children = o->Objects();
    for (int i = children.Count() - 1; i >= 0; --i) stack.emplace_back(children.Item(i), index);
  }
}

void badParent(const char* what, qsizetype index, int parent) {
  throw WireError(
      QString("Неверная ссылка на родителя %1 у элемента %2 (%3)").arg(parent).arg(index).arg(what));
}

// Checks the whole value before anything is built, so a bad value changes
// nothing.
void checkTree(const WireTree& w) {
  for (qsizetype i = 0; i < w.attributes.size(); ++i) {
    const int p = w.attributes[i].parent;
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
    if (a.parent < -1 || a.parent >= i || (a.parent >= 0 && w.objectAttributes[a.parent].object != a.object))
      badParent("атрибут объекта", i, a.parent);
  }
}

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
  std::vector<IBOAttribute*> objAttr(size_t(w.objectAttributes.size()));
  for (qsizetype i = 0; i < w.objectAttributes.size(); ++i) {
    const WireObjectAttribute& a = w.objectAttributes[i];
    IBOAttributeCollection& target =
        a.parent < 0 ? obj[size_t(a.object)]->Attributes() : objAttr[size_t(a.parent)]->Attributes();
    objAttr[size_t(i)] = target.Add(a.name, a.value);
  }
}

template <class T>
void writeList(QDBusArgument& a, const QList<T>& list) {
  a.beginArray(QMetaType::fromType<T>());
  for (const T& v : list) a << v;
  a.endArray();
}

template <class T>
void readList(const QDBusArgument& a, QList<T>& list) {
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
  w.allowMissing = request.Attributes().AllowMissing();
  encodeTree(request.Attributes(), request.Objects(), w.tree);
  return w;
}

WireResponse toWire(const IBOResponse& response) {
  checkText(response.ErrorText());
  WireResponse w;
  encodeTree(response.Attributes(), response, w.tree);
  w.errorCode = response.ErrorCode();
  w.errorText = response.ErrorText();
  return w;
}

void fromWire(const WireRequest& wire, IBORequest& request) {
  checkTree(wire.tree);
  request.SetName(wire.name);
  request.Attributes().Clear();
  request.Objects().Clear();
  request.Attributes().SetAllowMissing(wire.allowMissing);
  decodeTree(wire.tree, request.Attributes(), request.Objects());
}

void fromWire(const WireResponse& wire, IBOResponse& response) {
  checkTree(wire.tree);
  response.Attributes().Clear();
  response.Clear();
  decodeTree(wire.tree, response.Attributes(), response);
  response.SetError(wire.errorCode, wire.errorText);
}

void registerPellundTypes() {
  static const bool done = [] {
    qDBusRegisterMetaType<WireAttribute>();
    qDBusRegisterMetaType<WireObject>();
    qDBusRegisterMetaType<WireObjectAttribute>();
    qDBusRegisterMetaType<QList<WireAttribute>>();
    qDBusRegisterMetaType<QList<WireObject>>();
    qDBusRegisterMetaType<QList<WireObjectAttribute>>();
    qDBusRegisterMetaType<WireRequest>();
    qDBusRegisterMetaType<WireResponse>();
    return true;
  }();
  (void)done;
}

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
const QDBusArgument& operator>>(const QDBusArgument& a, WireRequest& v) {
  a.beginStructure();
  a >> v.name >> v.allowMissing;
  readList(a, v.tree.attributes);
  readList(a, v.tree.objects);
  readList(a, v.tree.objectAttributes);
  a.endStructure();
  return a;
}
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

}  // namespace pellund

/*
 * Exposes the request and response trees as C functions over opaque handles. A request or response
 * handle points to a counted wrapper with the C++ object inside, while handles to collections,
 * attributes and result objects are the addresses of the C++ objects and hold no reference. Calls
 * that may throw run inside guarded or done, which turn a null handle or an exception into a
 * fallback value; plain reads test the handle in place. Texts come in through text() and go out
 * through give() as copies for the caller to free.
 */
#include "platform/pellund/PellundC.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/pellund/Pellund.h"

using pellund::IBOAttribute;
using pellund::IBOAttributeCollection;
using pellund::IBOObject;
using pellund::IBOObjectCollection;

// The count starts at 1 for the caller of pellund_request_new. The request is a member, so the
// last release also ends the handles borrowed from its attributes and objects.
struct PellundRequest {
  std::atomic<int> refs{1};
  pellund::IBORequest object;
};

struct PellundResponse {
  std::atomic<int> refs{1};
  pellund::IBOResponse object;
};

namespace {

// Borrowed handles are the objects themselves behind an opaque type.
IBOAttributeCollection* coll(PellundAttributes* h) { return reinterpret_cast<IBOAttributeCollection*>(h); }
// The const overloads keep functions that take a const handle from reaching the changing methods.
const IBOAttributeCollection* coll(const PellundAttributes* h) {
  return reinterpret_cast<const IBOAttributeCollection*>(h);
}
PellundAttributes* handle(IBOAttributeCollection* c) { return reinterpret_cast<PellundAttributes*>(c); }
IBOAttribute* attr(PellundAttribute* h) { return reinterpret_cast<IBOAttribute*>(h); }
const IBOAttribute* attr(const PellundAttribute* h) { return reinterpret_cast<const IBOAttribute*>(h); }
PellundAttribute* handle(IBOAttribute* a) { return reinterpret_cast<PellundAttribute*>(a); }
IBOObjectCollection* objs(PellundObjects* h) { return reinterpret_cast<IBOObjectCollection*>(h); }
const IBOObjectCollection* objs(const PellundObjects* h) {
  return reinterpret_cast<const IBOObjectCollection*>(h);
}
// reinterpret_cast adjusts no base class offset, so the pointer must already be that of the
// IBOObjectCollection that objs() casts back to; pellund_response_objects therefore converts the
// response to its base first.
PellundObjects* handle(IBOObjectCollection* c) { return reinterpret_cast<PellundObjects*>(c); }
IBOObject* obj(PellundObject* h) { return reinterpret_cast<IBOObject*>(h); }
const IBOObject* obj(const PellundObject* h) { return reinterpret_cast<const IBOObject*>(h); }
PellundObject* handle(IBOObject* o) { return reinterpret_cast<PellundObject*>(o); }

// Makes a copy, so the caller may free or reuse its buffer after the call. The input must end in a
// zero byte.
QString text(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

// The size counts UTF-8 bytes, not characters: "Да" has 2 characters and 4 bytes, so 5 are
// allocated. QByteArray keeps a zero after its data, which the extra byte copies. An empty text
// still gives a one-byte allocation, which leaves null to mean failure.
char* give(const QString& value) {
  const QByteArray bytes = value.toUtf8();
  char* out = static_cast<char*>(std::malloc(size_t(bytes.size()) + 1));
  if (out) std::memcpy(out, bytes.constData(), size_t(bytes.size()) + 1);
  return out;
}

// Runs the body; a null handle or any failure ends as the fallback, so no
// exception reaches a C caller.
template <typename H, typename R, typename F>
R guarded(H* h, R fallback, F&& body) {
  // Tested before the body runs, since the bodies use the handle unchecked. R is also deduced from
  // fallback, so callers cast nullptr to their pointer type; a bare one would make R
  // std::nullptr_t, to which the body's pointer does not convert.
  if (!h) return fallback;
  try {
    return body();
  } catch (...) {
    // A bad index, a refused name, a failed conversion and exhausted memory end here alike; the
    // caller cannot tell them apart by the result.
    return fallback;
  }
}

// For bodies without a result: true means the body ran to its end, false that the handle was null
// or something threw.
template <typename H, typename F>
bool done(H* h, F&& body) {
  return guarded(h, false, [&] {
    body();
    return true;
  });
}

template <typename T>
void release(T* h) {
  // fetch_sub gives the count before the drop, so 1 marks the last reference; from 2 the object
  // stays. The acquire-release order makes writes by threads that released earlier visible before
  // the delete. Only the count is atomic; access to the tree takes no lock here.
  if (h && h->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete h;
}

}  // namespace

extern "C" {

// Must stay paired with the malloc in give(); a null pointer is accepted, as free ignores it.
void pellund_free_string(char* value) { std::free(value); }

// The nothrow form turns exhausted memory into null, so no std::bad_alloc crosses into C.
PellundRequest* pellund_request_new(void) { return new (std::nothrow) PellundRequest; }
void pellund_request_add_ref(PellundRequest* r) {
  // Relaxed order is enough, because the caller already holds a reference that keeps the object
  // alive.
  if (r) r->refs.fetch_add(1, std::memory_order_relaxed);
}
void pellund_request_release(PellundRequest* r) { release(r); }
char* pellund_request_name(const PellundRequest* r) {
  return guarded(r, (char*)nullptr, [&] { return give(r->object.Name()); });
}
bool pellund_request_set_name(PellundRequest* r, const char* name) {
  return done(r, [&] { r->object.SetName(text(name)); });
}
PellundAttributes* pellund_request_attributes(PellundRequest* r) {
  return r ? handle(&r->object.Attributes()) : nullptr;
}
PellundObjects* pellund_request_objects(PellundRequest* r) {
  return r ? handle(&r->object.Objects()) : nullptr;
}

PellundResponse* pellund_response_new(void) { return new (std::nothrow) PellundResponse; }
void pellund_response_add_ref(PellundResponse* r) {
  if (r) r->refs.fetch_add(1, std::memory_order_relaxed);
}
void pellund_response_release(PellundResponse* r) { release(r); }
PellundAttributes* pellund_response_attributes(PellundResponse* r) {
  return r ? handle(&r->object.Attributes()) : nullptr;
}
// The response is its own top-level object collection. Clearing through this handle drops the
// result objects but leaves the response's attributes and error as they are.
PellundObjects* pellund_response_objects(PellundResponse* r) {
  return r ? handle(static_cast<IBOObjectCollection*>(&r->object)) : nullptr;
}
bool pellund_response_set_error(PellundResponse* r, int32_t code, const char* message) {
  return done(r, [&] { r->object.SetError(code, text(message)); });
}
// A null handle reads as 0, the same as a response without an error.
int32_t pellund_response_error_code(const PellundResponse* r) { return r ? r->object.ErrorCode() : 0; }
char* pellund_response_error_text(const PellundResponse* r) {
  return guarded(r, (char*)nullptr, [&] { return give(r->object.ErrorText()); });
}

int32_t pellund_attributes_count(const PellundAttributes* h) { return h ? coll(h)->Count() : 0; }
PellundAttribute* pellund_attributes_item(const PellundAttributes* h, int32_t index) {
  return guarded(h, (PellundAttribute*)nullptr, [&] { return handle(coll(h)->Item(index)); });
}
// Takes a non-const handle because an absent name may be added; with missing names refused, the
// exception becomes null.
PellundAttribute* pellund_attributes_item_by_name(PellundAttributes* h, const char* name) {
  return guarded(h, (PellundAttribute*)nullptr, [&] { return handle(coll(h)->ItemByName(text(name))); });
}
PellundAttribute* pellund_attributes_find(const PellundAttributes* h, const char* name) {
  // Find reports an absent name as a null pointer, not an exception, and the cast passes it on as
  // null.
  return guarded(h, (PellundAttribute*)nullptr, [&] { return handle(coll(h)->Find(text(name))); });
}
PellundAttribute* pellund_attributes_add(PellundAttributes* h, const char* name, const char* value) {
  return guarded(h, (PellundAttribute*)nullptr,
                 [&] { return handle(coll(h)->Add(text(name), text(value))); });
}
char* pellund_attributes_values(PellundAttributes* h, const char* name) {
  return guarded(h, (char*)nullptr, [&] { return give(coll(h)->Values(text(name))); });
}
bool pellund_attributes_set_values(PellundAttributes* h, const char* name, const char* value) {
  return done(h, [&] { coll(h)->SetValues(text(name), text(value)); });
}
bool pellund_attributes_clear(PellundAttributes* h) {
  return done(h, [&] { coll(h)->Clear(); });
}
bool pellund_attributes_delete(PellundAttributes* h, int32_t index) {
  return done(h, [&] { coll(h)->Delete(index); });
}
bool pellund_attributes_allow_missing(const PellundAttributes* h) { return h && coll(h)->AllowMissing(); }
bool pellund_attributes_set_allow_missing(PellundAttributes* h, bool allow) {
  return done(h, [&] { coll(h)->SetAllowMissing(allow); });
}
bool pellund_attributes_response_count_reset(PellundAttributes* h, int32_t count) {
  return done(h, [&] { coll(h)->ResponseCountReset(count); });
}

char* pellund_attribute_name(const PellundAttribute* h) {
  return guarded(h, (char*)nullptr, [&] { return give(attr(h)->Name()); });
}
char* pellund_attribute_value(const PellundAttribute* h) {
  return guarded(h, (char*)nullptr, [&] { return give(attr(h)->Value()); });
}
bool pellund_attribute_set_value(PellundAttribute* h, const char* value) {
  return done(h, [&] { attr(h)->SetValue(text(value)); });
}
bool pellund_attribute_as_float(const PellundAttribute* h, double* value) {
  // The null test of value comes first, so a missing output pointer gives false. When the
  // conversion throws, the assignment is not reached.
  return value && done(h, [&] { *value = attr(h)->AsFloat(); });
}
bool pellund_attribute_set_as_float(PellundAttribute* h, double value) {
  return done(h, [&] { attr(h)->SetAsFloat(value); });
}
bool pellund_attribute_as_integer(const PellundAttribute* h, int32_t* value) {
  return value && done(h, [&] { *value = attr(h)->AsInteger(); });
}
bool pellund_attribute_set_as_integer(PellundAttribute* h, int32_t value) {
  return done(h, [&] { attr(h)->SetAsInteger(value); });
}
bool pellund_attribute_as_boolean(const PellundAttribute* h, bool* value) {
  return value && done(h, [&] { *value = attr(h)->AsBoolean(); });
}
bool pellund_attribute_set_as_boolean(PellundAttribute* h, bool value) {
  return done(h, [&] { attr(h)->SetAsBoolean(value); });
}
PellundAttributes* pellund_attribute_attributes(PellundAttribute* h) {
  return h ? handle(&attr(h)->Attributes()) : nullptr;
}
// Adds an absent name whatever the sub-collection's allow-missing setting; pellund_attributes_find
// on the sub-collection looks without adding.
PellundAttribute* pellund_attribute_attribute(PellundAttribute* h, const char* name) {
  return guarded(h, (PellundAttribute*)nullptr, [&] { return handle(attr(h)->Attribute(text(name))); });
}

int32_t pellund_objects_count(const PellundObjects* h) { return h ? objs(h)->Count() : 0; }
PellundObject* pellund_objects_item(const PellundObjects* h, int32_t index) {
  return guarded(h, (PellundObject*)nullptr, [&] { return handle(objs(h)->Item(index)); });
}
PellundObject* pellund_objects_add(PellundObjects* h, const char* classId, const char* objectId,
                                   const char* displayName) {
  return guarded(h, (PellundObject*)nullptr,
                 [&] { return handle(objs(h)->Add(text(classId), text(objectId), text(displayName))); });
}
bool pellund_objects_clear(PellundObjects* h) {
  return done(h, [&] { objs(h)->Clear(); });
}
// Ends the handles to the deleted object and to what is nested in it; later objects move down one
// index but keep their handles.
bool pellund_objects_delete(PellundObjects* h, int32_t index) {
  return done(h, [&] { objs(h)->Delete(index); });
}

// Each call makes a new copy, to be freed on its own.
char* pellund_object_class_id(const PellundObject* h) {
  return guarded(h, (char*)nullptr, [&] { return give(obj(h)->ClassID()); });
}
char* pellund_object_object_id(const PellundObject* h) {
  return guarded(h, (char*)nullptr, [&] { return give(obj(h)->ObjectID()); });
}
char* pellund_object_display_name(const PellundObject* h) {
  return guarded(h, (char*)nullptr, [&] { return give(obj(h)->DisplayName()); });
}
PellundAttributes* pellund_object_attributes(PellundObject* h) {
  return h ? handle(&obj(h)->Attributes()) : nullptr;
}
PellundAttribute* pellund_object_attribute(PellundObject* h, const char* name) {
  return guarded(h, (PellundAttribute*)nullptr, [&] { return handle(obj(h)->Attribute(text(name))); });
}
PellundObjects* pellund_object_objects(PellundObject* h) { return h ? handle(&obj(h)->Objects()) : nullptr; }

}  // extern "C"

#ifndef PELLUND_C_H
#define PELLUND_C_H
/* The request and response objects for hosts written in C (libpellund_c.so).
 *
 * Requests and responses are reference counted: new gives one reference,
 * add_ref takes another, release drops one and frees the object at the last.
 * Collections, attributes and result objects are borrowed from the request or
 * response that holds them: valid while it lives and the item is neither
 * deleted nor cleared away.
 *
 * Texts are UTF-8. A text handed out is the caller's, freed with
 * pellund_free_string; a null text passed in counts as empty. Names are looked
 * up without regard to case. No failure leaves a function as an exception: a
 * bad index, a missing name or a null handle gives null, 0 or false. */
#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define PELLUND_API __attribute__((visibility("default")))
#else
#define PELLUND_API
#endif

typedef struct PellundRequest PellundRequest;
typedef struct PellundResponse PellundResponse;
typedef struct PellundAttributes PellundAttributes;
typedef struct PellundAttribute PellundAttribute;
typedef struct PellundObjects PellundObjects;
typedef struct PellundObject PellundObject;

PELLUND_API void pellund_free_string(char* text);

/* A request: a name, attributes (missing names allowed at first) and objects. */
PELLUND_API PellundRequest* pellund_request_new(void);
PELLUND_API void pellund_request_add_ref(PellundRequest* request);
PELLUND_API void pellund_request_release(PellundRequest* request);
PELLUND_API char* pellund_request_name(const PellundRequest* request);
PELLUND_API bool pellund_request_set_name(PellundRequest* request, const char* name);
PELLUND_API PellundAttributes* pellund_request_attributes(PellundRequest* request);
PELLUND_API PellundObjects* pellund_request_objects(PellundRequest* request);

/* A response: the result objects, attributes and an error (0 and "": none). */
PELLUND_API PellundResponse* pellund_response_new(void);
PELLUND_API void pellund_response_add_ref(PellundResponse* response);
PELLUND_API void pellund_response_release(PellundResponse* response);
PELLUND_API PellundAttributes* pellund_response_attributes(PellundResponse* response);
PELLUND_API PellundObjects* pellund_response_objects(PellundResponse* response);
PELLUND_API bool pellund_response_set_error(PellundResponse* response, int32_t code, const char* text);
PELLUND_API int32_t pellund_response_error_code(const PellundResponse* response);
PELLUND_API char* pellund_response_error_text(const PellundResponse* response);

/* An ordered attribute collection; Add appends also when the name is there. */
PELLUND_API int32_t pellund_attributes_count(const PellundAttributes* attributes);
PELLUND_API PellundAttribute* pellund_attributes_item(const PellundAttributes* attributes, int32_t index);
/* The first of that name; absent: a new empty one while missing names are
 * allowed, else null. */
PELLUND_API PellundAttribute* pellund_attributes_item_by_name(PellundAttributes* attributes,
                                                              const char* name);
/* The first of that name or null; never adds. */
PELLUND_API PellundAttribute* pellund_attributes_find(const PellundAttributes* attributes, const char* name);
PELLUND_API PellundAttribute* pellund_attributes_add(PellundAttributes* attributes, const char* name,
                                                     const char* value);
/* The value of the first of that name (null when absent and not allowed). */
PELLUND_API char* pellund_attributes_values(PellundAttributes* attributes, const char* name);
PELLUND_API bool pellund_attributes_set_values(PellundAttributes* attributes, const char* name,
                                               const char* value);
PELLUND_API bool pellund_attributes_clear(PellundAttributes* attributes);
PELLUND_API bool pellund_attributes_delete(PellundAttributes* attributes, int32_t index);
PELLUND_API bool pellund_attributes_allow_missing(const PellundAttributes* attributes);
PELLUND_API bool pellund_attributes_set_allow_missing(PellundAttributes* attributes, bool allow);
/* Drops every "Count"; a count above 0 is added back as one. */
PELLUND_API bool pellund_attributes_response_count_reset(PellundAttributes* attributes, int32_t count);

PELLUND_API char* pellund_attribute_name(const PellundAttribute* attribute);
PELLUND_API char* pellund_attribute_value(const PellundAttribute* attribute);
PELLUND_API bool pellund_attribute_set_value(PellundAttribute* attribute, const char* value);
/* Typed reads answer false, leaving *value alone, for a text of another kind. */
PELLUND_API bool pellund_attribute_as_float(const PellundAttribute* attribute, double* value);
PELLUND_API bool pellund_attribute_set_as_float(PellundAttribute* attribute, double value);
PELLUND_API bool pellund_attribute_as_integer(const PellundAttribute* attribute, int32_t* value);
PELLUND_API bool pellund_attribute_set_as_integer(PellundAttribute* attribute, int32_t value);
PELLUND_API bool pellund_attribute_as_boolean(const PellundAttribute* attribute, bool* value);
PELLUND_API bool pellund_attribute_set_as_boolean(PellundAttribute* attribute, bool value);
PELLUND_API PellundAttributes* pellund_attribute_attributes(PellundAttribute* attribute);
/* The sub-attribute of that name, added when absent. */
PELLUND_API PellundAttribute* pellund_attribute_attribute(PellundAttribute* attribute, const char* name);

/* An ordered collection of result objects. */
PELLUND_API int32_t pellund_objects_count(const PellundObjects* objects);
PELLUND_API PellundObject* pellund_objects_item(const PellundObjects* objects, int32_t index);
PELLUND_API PellundObject* pellund_objects_add(PellundObjects* objects, const char* class_id,
                                               const char* object_id, const char* display_name);
PELLUND_API bool pellund_objects_clear(PellundObjects* objects);
PELLUND_API bool pellund_objects_delete(PellundObjects* objects, int32_t index);

PELLUND_API char* pellund_object_class_id(const PellundObject* object);
PELLUND_API char* pellund_object_object_id(const PellundObject* object);
PELLUND_API char* pellund_object_display_name(const PellundObject* object);
PELLUND_API PellundAttributes* pellund_object_attributes(PellundObject* object);
/* The attribute of that name, added when absent. */
PELLUND_API PellundAttribute* pellund_object_attribute(PellundObject* object, const char* name);
PELLUND_API PellundObjects* pellund_object_objects(PellundObject* object);

#ifdef __cplusplus
}
#endif

#endif /* PELLUND_C_H */

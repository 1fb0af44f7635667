// The floor of GetObjects: a trivial libdbus program that owns
// "org.veltrano.BenchRelay" on the session bus and answers every call of
// "Get" with a copy of one stored reply (a marshalled message read from the
// file given). Usage: getobjects_bench_relay <file>. Ends with the bus.
#include <dbus/dbus.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::vector<char> bytes;
  if (FILE* f = std::fopen(argv[1], "rb")) {
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
      bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  DBusError e;
  dbus_error_init(&e);
  DBusMessage* reply = dbus_message_demarshal(bytes.data(), int(bytes.size()), &e);
  DBusConnection* c = reply ? dbus_bus_get_private(DBUS_BUS_SESSION, &e) : nullptr;
  if (!c || dbus_bus_request_name(c, "org.veltrano.BenchRelay", DBUS_NAME_FLAG_DO_NOT_QUEUE, &e) !=
                DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
    std::fprintf(stderr, "relay: %s\n", dbus_error_is_set(&e) ? e.message : "no reply or no name");
    return 1;
  }
  dbus_connection_set_exit_on_disconnect(c, FALSE);
  while (dbus_connection_read_write(c, -1)) {
    while (DBusMessage* call = dbus_connection_pop_message(c)) {
      if (dbus_message_is_method_call(call, "org.veltrano.BenchRelay", "Get")) {
        DBusMessage* answer = dbus_message_copy(reply);
        dbus_message_set_reply_serial(answer, dbus_message_get_serial(call));
        dbus_message_set_destination(answer, dbus_message_get_sender(call));
        dbus_connection_send(c, answer, nullptr);
        dbus_connection_flush(c);
        dbus_message_unref(answer);
      }
      dbus_message_unref(call);
    }
  }
  dbus_message_unref(reply);
  return 0;
}

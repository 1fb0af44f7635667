#pragma once
// The automation layer's start, the last of a program's installs: puts
// PellundProvider into the server's class factory with the program's host
// (through which the provider reaches the program) and registers the
// request handlers. Once, before the event loop.
namespace com {
class ObjectTable;
}  // namespace com

namespace automation {

class ProviderHost;

void Install(com::ObjectTable& table, ProviderHost& host);

}  // namespace automation

/*
 * Holds the one opener, built on first call, so entries can register before main.
 */
#include "platform/ui/WindowOpener.h"

namespace uikit {

WindowOpener& windowOpener() {
  static WindowOpener opener;
  return opener;
}

}  // namespace uikit

/*
 * Entry point: runs the application, then exits with status 0 once run returns.
 */
#include "lib.h"

namespace vellarion {

int main() {
  vellarion_lib::run();
  return 0;
}

}  // namespace vellarion

int main() { return vellarion::main(); }

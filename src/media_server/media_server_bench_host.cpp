// Runs the media server alone until killed, so that a benchmark can measure
// it from outside.
#include <unistd.h>

#include "media_server/media_server.h"

int main() {
  vellarion_lib::media_server::start();
  while (true) ::pause();
}

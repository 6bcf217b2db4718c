// fake_replicate_server --port N [--token T]: the fake Replicate API with its
// sample catalogue on 127.0.0.1:N for end-to-end runs. Prints "listening" once
// bound and serves until it gets SIGTERM or SIGINT.
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "fake_replicate.h"

int main(int argc, char** argv) {
  long port = -1;
  std::string token(vellarion_test::FAKE_REPLICATE_TOKEN);
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string_view flag = argv[i];
    if (flag == "--port") {
      char* end = nullptr;
      port = std::strtol(argv[i + 1], &end, 10);
      if (end == argv[i + 1] || *end != '\0') port = -1;
    } else if (flag == "--token") {
      token = argv[i + 1];
    } else {
      port = -1;
      break;
    }
  }
  if (port < 1 || port > 65535 || argc % 2 == 0) {
    std::cerr << "usage: fake_replicate_server --port N [--token T]\n";
    return 2;
  }

  // Blocked before any thread exists, so only sigwait below receives them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  vellarion_test::FakeReplicate fake(token);
  vellarion_test::add_sample_catalogue(fake);
  if (auto started = fake.start(static_cast<std::uint16_t>(port)); !started) {
    std::cerr << "fake_replicate_server: " << started.error() << "\n";
    return 1;
  }
  std::cout << "listening" << std::endl;

  int received = 0;
  sigwait(&stop_signals, &received);
  fake.stop();
  return 0;
}

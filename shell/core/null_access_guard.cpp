#include "core/null_access_guard.h"

#include <csetjmp>
#include <csignal>
#include <cstdint>

namespace shell {

namespace {

// Below this address a fault can only be a null pointer with a small offset
// (the first page is never mapped).
constexpr std::uintptr_t NULL_PAGE_END = 4096;

// Set while this thread runs a guarded call; read by the signal handler.
thread_local sigjmp_buf* guarded_jump = nullptr;
struct sigaction handler_before;

void on_fault(int signal, siginfo_t* info, void*) {
  auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  if (guarded_jump != nullptr && address < NULL_PAGE_END) {
    sigjmp_buf* jump = guarded_jump;
    guarded_jump = nullptr;
    siglongjmp(*jump, 1);
  }
  // Not a fault of the guarded call: the handler before takes over, and the
  // faulting instruction runs again under it when this returns.
  sigaction(signal, &handler_before, nullptr);
}

}  // namespace

bool run_catching_null_access(void (*call)(void* data), void* data) {
  struct sigaction ours = {};
  ours.sa_sigaction = on_fault;
  ours.sa_flags = SA_SIGINFO;
  sigemptyset(&ours.sa_mask);
  sigaction(SIGSEGV, &ours, &handler_before);

  volatile bool returned = false;
  sigjmp_buf jump;
  if (sigsetjmp(jump, 1) == 0) {
    guarded_jump = &jump;
    call(data);
    guarded_jump = nullptr;
    returned = true;
  }
  sigaction(SIGSEGV, &handler_before, nullptr);
  return returned;
}

}  // namespace shell

/*
 * Tests the null-access guard: an ordinary call runs unchanged, a read near address zero ends only
 * the guarded call, and the earlier SIGSEGV handler is back afterwards. Death tests show that a
 * fault elsewhere in memory, or a null read outside any guarded call, still ends the process.
 */
#include "core/null_access_guard.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <csignal>
#include <cstdint>

namespace shell {
namespace {

// Addresses the compiler cannot see through, so the reads really happen.
volatile std::uintptr_t null_member_address = 0x28;

// Reads at 0x28, inside the first page; when the fault is caught, the write to data never happens.
void read_through_null(void* data) { *static_cast<int*>(data) = *reinterpret_cast<volatile int*>(null_member_address); }

void read_protected_page(void* data) {
  // Faults on a PROT_NONE page above the first page, which the guard passes on to the earlier
  // handler.
  volatile int value = *static_cast<volatile int*>(data);
  (void)value;
}

void add_one(void* data) { ++*static_cast<int*>(data); }

struct sigaction current_handler() {
  struct sigaction now = {};
  sigaction(SIGSEGV, nullptr, &now);
  return now;
}

TEST(NullAccessGuard, ACallThatReturnsRunsAsItWould) {
  int value = 41;
  EXPECT_TRUE(run_catching_null_access(add_one, &value));
  EXPECT_EQ(value, 42);
}

TEST(NullAccessGuard, AReadThroughNullEndsOnlyTheCallAndLeavesTheHandlerAsItWas) {
  struct sigaction before = current_handler();
  int value = 7;
  // Repeated rounds check that the guard installs and restores its handler every time.
  for (int round = 0; round < 3; ++round) {
    EXPECT_FALSE(run_catching_null_access(read_through_null, &value));
    EXPECT_EQ(value, 7);
  }
  EXPECT_EQ(current_handler().sa_handler, before.sa_handler);
  EXPECT_TRUE(run_catching_null_access(add_one, &value));
  EXPECT_EQ(value, 8);
}

TEST(NullAccessGuardDeathTest, AnyOtherFaultStillEndsTheProcess) {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  EXPECT_DEATH(run_catching_null_access(read_protected_page, page), "");
  munmap(page, 4096);
}

TEST(NullAccessGuardDeathTest, ANullReadOutsideAGuardedCallStillEndsTheProcess) {
  int value = 0;
  // A guarded call runs first, so the death below shows the handler was restored rather than left
  // in place.
  EXPECT_FALSE(run_catching_null_access(read_through_null, &value));
  EXPECT_DEATH(read_through_null(&value), "");
}

}  // namespace
}  // namespace shell

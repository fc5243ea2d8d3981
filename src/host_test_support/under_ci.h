#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

namespace rlx::fakes {

// CI sets CI. There a test that cannot run is a fault of the set-up, not a reason to skip: it
// fails, so that a green run means that every test ran.
inline bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0';
}

}  // namespace rlx::fakes

// Skips the test with its reason, or fails it under CI. For a test body or SetUp only.
#define RLX_SKIP_OUTSIDE_CI(reason)                                  \
  do {                                                               \
    if (::rlx::fakes::UnderCi()) {                                 \
      FAIL() << reason << " (CI is set: the test must run here)";    \
    } else {                                                         \
      GTEST_SKIP() << reason;                                        \
    }                                                                \
  } while (false)

#pragma once
// What a fuzz target asserts of a reader: a broken promise prints what broke and aborts, so
// libFuzzer keeps the input as a crash and the replay driver fails the test.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

inline void Check(bool holds, const std::string& promise) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", promise.c_str());
  std::abort();
}

}  // namespace fuzz

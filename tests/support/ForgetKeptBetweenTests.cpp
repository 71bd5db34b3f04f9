// Every test starts with nothing kept, as it does when each test runs in a process of its own
// (ctest): a game one test leaves saved would otherwise be resumed by the next table that
// opens in the same run (the page's suites run every test in one process).
#include <gtest/gtest.h>

#include "shell/Keeper.h"

namespace {

class ForgetKept : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { shell::Keeper::Reset(); }
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetKept);
  return true;
}();

}  // namespace

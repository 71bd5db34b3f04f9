// Every test starts with nothing kept: a table that saved its game in one test must not
// resume it in the next, which would deal another game than the test laid out.
#include <gtest/gtest.h>

#include "shell/Keeper.h"

namespace {

class ForgetKept : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { shell::Keeper::Reset(); }
};

const bool kInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetKept);
  return true;
}();

}  // namespace

// The command line takes only values it can use; a bad one is an error naming the option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Options.h"

namespace {

bool Parse(std::vector<std::string> args, Options& options, std::string& error) {
  args.insert(args.begin(), "solitaire");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

}  // namespace

TEST(Options, RefusesNumbersOutOfRangeOrNotFinite) {
  struct Case {
    const char* option;
    const char* value;
  };
  const Case cases[] = {
      {"--dpi", "nan"},       {"--dpi", "-nan"},      {"--dpi", "NAN(1)"},  {"--dpi", "inf"},
      {"--dpi", "-infinity"}, {"--dpi", "1e400"},     {"--dpi", "-1"},      {"--dpi", "2000.5"},
      {"--dpi", ""},          {"--dpi", "96px"},      {"--seconds", "nan"}, {"--seconds", "-nan"},
      {"--seconds", "inf"},   {"--seconds", "-inf"},  {"--seconds", "1e999"}, {"--seconds", "-0.5"},
      {"--seconds", "86401"}, {"--seconds", "0x1p99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.value);
    Options options;
    std::string error;
    EXPECT_FALSE(Parse({"--headless", c.option, c.value}, options, error));
    EXPECT_EQ(error.rfind(std::string(c.option) + " must be a number from 0 to ", 0), 0u) << error;
  }
}

TEST(Options, TakesNumbersInRange) {
  Options options;
  std::string error;
  ASSERT_TRUE(Parse({"--dpi", "0", "--seconds", "86400"}, options, error)) << error;
  EXPECT_EQ(options.dpi, 0.0f);
  EXPECT_EQ(options.seconds, 86400.0);
  ASSERT_TRUE(Parse({"--dpi", "2000", "--seconds", "0.25"}, options, error)) << error;
  EXPECT_EQ(options.dpi, 2000.0f);
  EXPECT_EQ(options.seconds, 0.25);
}

// The command line takes only values it can use; a bad one is an error naming the option.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/Options.h"

namespace {

// A command line as main() receives it: the program's name, then `args`.
struct CommandLine {
  // The program's name goes in before any pointer is taken, because inserting at the front moves
  // the strings and may reallocate the vector. After that `words` must not change: `argv` points
  // into its strings, and a copied CommandLine would still point at the original's.
  explicit CommandLine(std::vector<std::string> args) : words(std::move(args)) {
    words.insert(words.begin(), "solitaire");
    for (auto& w : words) argv.push_back(w.data());
  }
  // Counts the program's name too. `argv` has no null pointer after its last word, so this count
  // is what bounds it.
  int argc() const { return static_cast<int>(argv.size()); }
  std::vector<std::string> words;
  std::vector<char*> argv;
};

// `line` owns the words and dies on return, so what the tests read from `options` and `error`
// afterwards must not point into them.
bool Parse(std::vector<std::string> args, Options& options, std::string& error) {
  CommandLine line(std::move(args));
  return ParseOptions(line.argc(), line.argv.data(), options, error);
}

// Returns the parser's messages, one for each thing it left out, where Parse stops at a yes or no
// with one error.
std::vector<std::string> ParsePage(std::vector<std::string> args, Choices& choices) {
  CommandLine line(std::move(args));
  return ParseChoices(line.argc(), line.argv.data(), choices);
}

}  // namespace

TEST(Options, RefusesNumbersOutOfRangeOrNotFinite) {
  struct Case {
    const char* option;
    const char* value;
  };
  // Besides the words for NaN and infinity, 1e400 and 1e999 overflow a double, while 0x1p99 is a
  // finite hexadecimal number far above the limit. 2000.5 and 86401 lie just past the largest
  // values the next test takes.
  const Case cases[] = {
      {"--dpi", "nan"},       {"--dpi", "-nan"},       {"--dpi", "NAN(1)"},    {"--dpi", "inf"},
      {"--dpi", "-infinity"}, {"--dpi", "1e400"},      {"--dpi", "-1"},        {"--dpi", "2000.5"},
      {"--dpi", ""},          {"--dpi", "96px"},       {"--seconds", "nan"},   {"--seconds", "-nan"},
      {"--seconds", "inf"},   {"--seconds", "-inf"},   {"--seconds", "1e999"}, {"--seconds", "-0.5"},
      {"--seconds", "86401"}, {"--seconds", "0x1p99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.value);
    Options options;
    std::string error;
    EXPECT_FALSE(Parse({"--headless", c.option, c.value}, options, error));
    // rfind from position 0 matches at the start or not at all, so this checks the prefix. The
    // upper limit that follows differs between the two options and is left out.
    EXPECT_EQ(error.rfind(std::string(c.option) + " must be a number from 0 to ", 0), 0u) << error;
  }
}

TEST(Options, TakesNumbersInRange) {
  Options options;
  std::string error;
  // Both ends of the range belong to it: 0 for one option, 86400 for the other.
  ASSERT_TRUE(Parse({"--dpi", "0", "--seconds", "86400"}, options, error)) << error;
  EXPECT_EQ(options.dpi, 0.0f);
  EXPECT_EQ(options.seconds, 86400.0);
  // Parsed into the same `options`, so the new values must replace those of the first parse.
  ASSERT_TRUE(Parse({"--dpi", "2000", "--seconds", "0.25"}, options, error)) << error;
  EXPECT_EQ(options.dpi, 2000.0f);
  EXPECT_EQ(options.seconds, 0.25);
}

TEST(Options, TheDesktopAndThePageCheckTheChoicesAlike) {
  struct Case {
    const char* option;
    const char* value;
    const char* error;  // empty: taken
  };
  // 18446744073709551615 is 2^64 - 1, the largest 64-bit seed; one more must be refused, not
  // wrapped round to 0. Names match by exact case, and a seed takes neither a leading space nor
  // trailing letters.
  const Case cases[] = {
      {"--game", "Pyramid", ""},
      {"--game", "Spider", "--game must be Klondike, Pyramid or FreeCell, not 'Spider'"},
      {"--game", "klondike", "--game must be Klondike, Pyramid or FreeCell, not 'klondike'"},
      {"--mode", "hard", ""},
      {"--mode", "HARD", "--mode must be easy or hard, not 'HARD'"},
      {"--seed", "18446744073709551615", ""},
      {"--seed", "-1", "--seed must be a whole number, not '-1'"},
      {"--seed", "18446744073709551616", "--seed must be a whole number, not '18446744073709551616'"},
      {"--seed", " 7", "--seed must be a whole number, not ' 7'"},
      {"--seed", "7x", "--seed must be a whole number, not '7x'"},
      {"--scene", "Scenes/Pyramid/Game", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.value);
    Options desktop;
    std::string error;
    // `!*c.error` is true for an empty message, so the parse must succeed exactly when the case
    // expects no error.
    EXPECT_EQ(Parse({c.option, c.value}, desktop, error), !*c.error);
    EXPECT_EQ(error, c.error);

    Choices page;
    // The valid seed comes first so that a later bad one has something to spoil: with `--seed 3
    // --seed 7x` the page must still hold 3.
    const auto ignored = ParsePage({"--seed", "3", c.option, c.value}, page);
    if (*c.error) {
      EXPECT_EQ(ignored, std::vector<std::string>{std::string("Ignored ") + c.error});
    } else {
      EXPECT_TRUE(ignored.empty());
      EXPECT_EQ(page.game, desktop.game);
      EXPECT_EQ(page.mode, desktop.mode);
      EXPECT_EQ(page.scene, desktop.scene);
    }
    // The desktop's seed is expected just for a good `--seed` case. `--game Pyramid` and `--seed
    // -1` both leave 3.
    EXPECT_EQ(page.seed, std::string(c.option) == "--seed" && !*c.error ? desktop.seed : 3u)
        << "a bad value leaves the choice as it was";
  }
}

TEST(Options, ThePageLeavesOutWhatIsNotAChoice) {
  Choices page;
  // The unknown option takes its value along: `state.json` gets no message of its own, and `--mode
  // hard` after it still counts. The last word, `--game`, has nothing to follow it.
  EXPECT_EQ(ParsePage({"--dump", "state.json", "--mode", "hard", "--game"}, page),
            (std::vector<std::string>{"Ignored unknown option '--dump'", "Ignored --game needs a value"}));
  EXPECT_EQ(page.mode, "hard");
  EXPECT_FALSE(page.game);
}

TEST(Options, PreviewAdsIsAFlag) {
  Options options;
  std::string error;
  EXPECT_FALSE(options.previewAds);
  // A flag that took a value would swallow `--seed` here, and the seed would not come out as 4.
  ASSERT_TRUE(Parse({"--headless", "--preview-ads", "--seed", "4"}, options, error)) << error;
  EXPECT_TRUE(options.previewAds);
  EXPECT_EQ(options.seed, 4u);
}

// --solve needs the game, the difficulty and the seed of the deal it solves, and plays no
// game, so it takes none of the options that write what a game leaves; its own options need it.
TEST(Options, SolveNeedsADealAndOnlyItTakesTheSolversOptions) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // empty: taken
  };
  const std::vector<std::string> deal{"--solve", "--game", "Pyramid", "--mode", "hard", "--seed", "7"};
  // Appends to a copy, so `deal` stays the same for each case built from it.
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = deal;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // Three cases each lack one part of the deal, and the message names that part. A budget of 0 is
  // refused although it is a whole number, and `--help` lifts the need for a deal.
  const Case cases[] = {
      {deal, ""},
      {with({"--solve-script", "won.txt", "--budget", "5000"}), ""},
      {{"--solve", "--mode", "easy", "--seed", "7"}, "--solve needs --game Klondike, Pyramid or FreeCell"},
      {{"--solve", "--game", "Klondike", "--seed", "7"}, "--solve needs --mode easy or hard"},
      {{"--solve", "--game", "Klondike", "--mode", "easy"}, "--solve needs --seed N"},
      {with({"--script", "play.txt"}),
       "--solve plays no game: replay a solved game's script without --solve"},
      {with({"--dump", "state.json"}), "--solve plays no game: it writes no dump or screenshot"},
      {with({"--budget", "0"}), "--budget must be a whole number of nodes above 0, not '0'"},
      {with({"--budget", "lots"}), "--budget must be a whole number of nodes above 0, not 'lots'"},
      {{"--game", "Klondike", "--solve-script", "won.txt"}, "--solve-script needs --solve"},
      {{"--budget", "100"}, "--budget needs --solve"},
      {{"--solve", "--help"}, ""},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    Options options;
    std::string error;
    EXPECT_EQ(Parse(c.args, options, error), !*c.error);
    EXPECT_EQ(error, c.error);
  }
  // The loop checks acceptance and messages; this parse checks that the values arrive in the
  // fields.
  Options options;
  std::string error;
  ASSERT_TRUE(Parse(with({"--solve-script", "won.txt", "--budget", "5000"}), options, error)) << error;
  EXPECT_TRUE(options.solve);
  EXPECT_EQ(options.solveScript, "won.txt");
  EXPECT_EQ(options.budget, 5000u);
  EXPECT_EQ(options.seed, 7u);
}

TEST(Options, DataNamesAFolderAndSolvingKeepsNothing) {
  Options options;
  std::string error;
  ASSERT_TRUE(Parse({"--headless", "--data", "/tmp/kept"}, options, error)) << error;
  EXPECT_EQ(options.data, "/tmp/kept");
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--data"}, "--data needs a value"},
      {{"--data", ""}, "--data needs a folder"},
      {{"--solve", "--game", "Pyramid", "--mode", "easy", "--seed", "1", "--data", "d"},
       "keeps nothing in --data"},
  };
  for (const Case& c : cases) {
    Options refused;
    // `error` is shared by the cases, so it is emptied lest one case's message pass for the next
    // one's.
    error.clear();
    EXPECT_FALSE(Parse(c.args, refused, error));
    // Searched for anywhere in the message, since the last case gives just a part of it.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

/*
 * Turns argument strings into the game's settings, by two routes. ParseOptions reads the desktop's
 * full command line and gives up at the first mistake; ParseChoices reads option and value pairs
 * and carries on past a bad one, collecting messages. Both hand the shared options to ParseChoice,
 * so a game, mode or seed is judged alike on either route. Parsing only fills the structs:
 * ApplyChoices is the separate step that passes seed, game and mode on to the engine and Global.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/Platform.h"
#include "shell/Global.h"

namespace {

// True only when the whole text is one number of type T. from_chars takes no leading space or plus
// sign, and no minus for an unsigned T; a value too big for T sets `ec`. Trailing text is caught
// by the test on `ptr`, but `out` is already written by then: "12x" leaves 12 there, so use it
// only on true.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// A finite number from `min` to `max`; NaN and the infinities are never in range.
bool ParseDouble(const std::string& text, double min, double max, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // For empty text strtod leaves `end` at the start, which is also the text's end, so emptiness
  // needs its own test.
  return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out) && out >= min && out <= max;
}

// What --solve needs, and what only it takes.
bool CheckSolveOptions(const Options& o, std::string& error) {
  // Success is read off `error` staying empty, so it has to come in empty.
  if (!o.solve) {
    if (!o.solveScript.empty()) error = "--solve-script needs --solve";
    else if (o.budget) error = "--budget needs --solve";
    return error.empty();
  }
  // The first rule broken is the one reported. RunSolve dereferences the game and the seed without
  // looking, so it relies on these tests.
  if (!o.game) error = "--solve needs --game Klondike, Pyramid or FreeCell";
  else if (!o.mode) error = "--solve needs --mode easy or hard";
  else if (!o.seed) error = "--solve needs --seed N";
  else if (!o.script.empty()) error = "--solve plays no game: replay a solved game's script without --solve";
  else if (!o.dump.empty() || !o.screenshot.empty())
    error = "--solve plays no game: it writes no dump or screenshot";
  else if (!o.data.empty()) error = "--solve plays no game: it keeps nothing in --data";
  return error.empty();
}

}  // namespace

// The text repeats facts held elsewhere, such as the Scenes/Home default in Choices and the names
// ParseChoice accepts; a change there has to be made here too.
const char* Usage() {
  return "usage: solitaire [--scene PATH] [--game Klondike|Pyramid|FreeCell] [--mode easy|hard] [--seed N]\n"
         "                 [--size WxH] [--dpi D] [--headless] [--seconds S] [--script FILE]\n"
         "                 [--dump FILE] [--screenshot FILE] [--house-ads URL]\n"
         "                 [--platform android|ios|windows|other] [--preview-ads] [--data DIR]\n"
         "                 [--help] [--version]\n"
         "       solitaire --solve --game Klondike|Pyramid|FreeCell --mode easy|hard --seed N\n"
         "                 [--solve-script FILE] [--budget NODES]\n"
         "\n"
         "  --scene PATH       first scene (default Scenes/Home)\n"
         "  --game, --mode     the chosen game and difficulty before the first scene starts\n"
         "  --seed N           seeds every shuffle (default: the clock)\n"
         "  --size WxH         window or headless screen size in pixels\n"
         "  --dpi D            screen density (0: unknown)\n"
         "  --headless         no window, no sound device; fixed 60 Hz steps as fast as possible\n"
         "  --seconds S        headless: stop after S seconds of game time (default 1, or the script's end)\n"
         "  --script FILE      replay an input script (wait, tap, drag, tap-on, drag-to, hold-to, press, "
         "key, dump, "
         "screenshot)\n"
         "  --dump FILE        write the state as JSON when the run ends\n"
         "  --screenshot FILE  write a PNG of the last frame\n"
         "  --house-ads URL    the house-ad list endpoint\n"
         "  --platform NAME    headless: the platform the game believes it runs on\n"
         "  --preview-ads      placeholders for the ad network's banner and interstitial\n"
         "  --data DIR         keep the game in progress, statistics and settings in DIR (default: the\n"
         "                     XDG data folder's solitaire/ in a window; headless keeps nothing)\n"
         "  --solve            solve the seed's deal: prints the verdict, the moves, the nodes and the time\n"
         "  --solve-script FILE  with --solve: write the won game as a script for --script\n"
         "  --budget NODES     with --solve: the most positions the solver looks at (without it,\n"
         "                     Klondike also stops after a second)\n";
}

// Keep this list in step with the branches of ParseChoice: both parsers ask here first, so a name
// missing here never gets that far.
bool IsChoice(std::string_view option) {
  return option == "--scene" || option == "--game" || option == "--mode" || option == "--seed";
}

// A value is stored only after it passes, so a refused one leaves the earlier setting alone; given
// twice, the later good value wins. The scene's path is taken unchecked.
bool ParseChoice(std::string_view option, const std::string& v, Choices& o, std::string& error) {
  if (option == "--scene") {
    o.scene = v;
  } else if (option == "--game") {
    if (v != "Klondike" && v != "Pyramid" && v != "FreeCell") {
      error = "--game must be Klondike, Pyramid or FreeCell, not '" + v + "'";
      return false;
    }
    o.game = v;
  } else if (option == "--mode") {
    if (v != "easy" && v != "hard") {
      error = "--mode must be easy or hard, not '" + v + "'";
      return false;
    }
    o.mode = v;
  } else if (option == "--seed") {
    std::uint64_t seed = 0;
    if (!ParseNumber(v, seed)) {
      error = "--seed must be a whole number, not '" + v + "'";
      return false;
    }
    o.seed = seed;
  } else {
    error = "unknown option '" + std::string(option) + "'";
    return false;
  }
  return true;
}

// Steps two arguments at a time, so an unknown option takes its neighbour with it: after "--foo
// --seed 5", "--foo" is reported as unknown and "5" as needing a value, and no seed is set.
std::vector<std::string> ParseChoices(int argc, char** argv, Choices& choices) {
  std::vector<std::string> ignored;
  for (int i = 1; i < argc; i += 2) {
    const std::string option = argv[i];
    std::string error;
    // Tested first, because argv[i + 1] is read below and must exist.
    if (i + 1 >= argc) error = option + " needs a value";
    else if (!IsChoice(option)) error = "unknown option '" + option + "'";
    else ParseChoice(option, argv[i + 1], choices, error);
    if (!error.empty()) ignored.push_back("Ignored " + error);
  }
  return ignored;
}

// A choice that was not given stays untouched in the game. The scene is not handed on here; it is
// left for the caller to use.
void ApplyChoices(const Choices& choices) {
  if (choices.seed) engine::Application::SetSeed(*choices.seed);
  if (choices.game) Global::SetGame(*choices.game);
  if (choices.mode) Global::SetMode(*choices.mode == "hard" ? Global::eMode::HARD : Global::eMode::EASY);
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument whatever it looks like and moves the loop's own `i` past it, so it
    // is not read again as an option: "--dump --headless" names a file "--headless" and does not
    // turn headless on.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--preview-ads") {
      o.previewAds = true;
    } else if (arg == "--solve") {
      o.solve = true;
    } else if (arg == "--solve-script") {
      if (!value(o.solveScript)) return false;
    } else if (arg == "--budget") {
      std::uint64_t nodes = 0;
      if (!value(v)) return false;
      // 0 is refused rather than read as "no limit"; having no limit named is the empty optional,
      // for which SolveKlondike sets a time limit instead.
      if (!ParseNumber(std::string_view(v), nodes) || nodes == 0) {
        error = "--budget must be a whole number of nodes above 0, not '" + v + "'";
        return false;
      }
      o.budget = nodes;
    } else if (IsChoice(arg)) {
      if (!value(v) || !ParseChoice(arg, v, o, error)) return false;
    } else if (arg == "--size") {
      if (!value(v)) return false;
      const auto x = v.find('x');
      int w = 0, h = 0;
      // The test for a missing 'x' must come first, since npos + 1 wraps to 0. "800x600" splits
      // into "800" and "600"; "800x600x2" fails because "600x2" is not wholly a number. Width and
      // height are stored together only once both pass, so 0 keeps meaning the backend's default.
      if (x == std::string::npos || !ParseNumber(std::string_view(v).substr(0, x), w) ||
          !ParseNumber(std::string_view(v).substr(x + 1), h) || w < 16 || h < 16 || w > 8192 || h > 8192) {
        error = "--size must be WxH in pixels (16 to 8192), not '" + v + "'";
        return false;
      }
      o.width = w;
      o.height = h;
    } else if (arg == "--dpi") {
      double d = 0;
      if (!value(v)) return false;
      // 0 is a valid answer here, an unknown density; the optional keeps it apart from no --dpi at
      // all.
      if (!ParseDouble(v, 0, 2000, d)) {
        error = "--dpi must be a number from 0 to 2000, not '" + v + "'";
        return false;
      }
      o.dpi = static_cast<float>(d);
    } else if (arg == "--seconds") {
      double s = 0;
      if (!value(v)) return false;
      if (!ParseDouble(v, 0, 86400, s)) {
        error = "--seconds must be a number from 0 to 86400, not '" + v + "'";
        return false;
      }
      o.seconds = s;
    } else if (arg == "--script") {
      if (!value(o.script)) return false;
    } else if (arg == "--dump") {
      if (!value(o.dump)) return false;
    } else if (arg == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else if (arg == "--data") {
      if (!value(o.data)) return false;
      // An empty `data` stands for the option not being given, so an empty folder name has to be
      // an error.
      if (o.data.empty()) {
        error = "--data needs a folder";
        return false;
      }
    } else if (arg == "--house-ads") {
      if (!value(o.houseAds)) return false;
    } else if (arg == "--platform") {
      if (!value(o.platform)) return false;
      if (o.platform != "android" && o.platform != "ios" && o.platform != "windows" &&
          o.platform != "other") {
        error = "--platform must be android, ios, windows or other, not '" + o.platform + "'";
        return false;
      }
    } else {
      error = "unknown option '" + arg + "'";
      return false;
    }
  }
  // Rules between options wait until the loop is done, so their order on the command line does not
  // matter. Help and version skip those rules, but not the errors found inside the loop.
  return o.help || o.version || CheckSolveOptions(o, error);
}

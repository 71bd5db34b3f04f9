// Text from outside the game, made fit for the log, a terminal and the state dump.
#include "platform/SafeText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace {

// Compares SafeText's result with exact bytes, then checks that a line given to a platform's Log
// gets the same treatment. Control characters come out as visible backslash escapes, bytes that
// are not valid UTF-8 as U+FFFD, and valid text as it went in. RecordingPlatform keeps whatever
// reaches WriteLog, so the second test sees a line just as a backend would.
TEST(SafeText, IsValidUtf8WithEveryControlCharacterShownEscaped) {
  struct Case {
    const char* name;
    std::string in, out;
  };
  // Each byte of a malformed sequence gets its own U+FFFD (EF BF BD): E6 BC at the end of the text
  // gives two, F4 90 80 80 gives four. A valid byte that cuts a sequence short is kept, so E6 41
  // gives one mark and then A. Literals are split where the next letter is a hex digit, which
  // would otherwise join the \x escape.
  const Case cases[] = {
      {"plain text", "GET http://127.0.0.1:8765/a.png", "GET http://127.0.0.1:8765/a.png"},
      {"letters beyond ASCII", "caf\xc3\xa9 \xe6\xbc\xa2 \xf0\x9f\x82\xa1",
       "caf\xc3\xa9 \xe6\xbc\xa2 \xf0\x9f\x82\xa1"},
      {"an escape sequence", "\x1b[2Jred\x1b]0;title\x07", "\\x1b[2Jred\\x1b]0;title\\x07"},
      {"line breaks, tab, nul and delete", std::string("a\nb\rc\td\0e\x7f", 10), "a\\nb\\rc\\td\\x00e\\x7f"},
      {"a C1 control character",
       "a\xc2\x9b"
       "31m",
       "a\\u009b31m"},
      {"direction overrides and line separators",
       "a\xe2\x80\xae"
       "b\xe2\x80\xa8"
       "c",
       "a\\u202eb\\u2028c"},
      {"a lone byte 0xFF",
       "a\xff"
       "b",
       "a\xef\xbf\xbd"
       "b"},
      {"a stray continuation byte", "\x80", "\xef\xbf\xbd"},
      {"an overlong slash", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"a surrogate half", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"cut off before its end", "ab\xe6\xbc", "ab\xef\xbf\xbd\xef\xbf\xbd"},
      {"a sequence cut by the next one", "\xe6\x41",
       "\xef\xbf\xbd"
       "A"},
      {"already escaped text stays as it is", "\\x1b \xef\xbf\xbd", "\\x1b \xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine::SafeText(c.in), c.out);
    // A second pass must change nothing, so text cleaned twice on its way is not escaped twice.
    // That is why a backslash already in the text is left alone.
    EXPECT_EQ(engine::SafeText(engine::SafeText(c.in)), c.out);
  }
}

// Whatever a backend does with a log line (keep it, write it to stderr, hand it to the
// page), the line it gets is clean.
class RecordingPlatform : public engine::Platform {
 public:
  engine::RuntimePlatform runtime() const override { return engine::RuntimePlatform::Other; }
  std::string identifier() const override { return "test"; }
  engine::ScreenMetrics screen() const override { return {}; }
  std::vector<std::string> lines;

 protected:
  void PlayClip(const engine::ClipData&) override {}
  bool OpenLink(const std::string&) override { return false; }
  // Copies the line, since a view does not keep its bytes alive after the call.
  void WriteLog(std::string_view line) override { lines.emplace_back(line); }
};

TEST(SafeText, EveryBackendGetsCleanLogLines) {
  RecordingPlatform platform;
  platform.Log("Refused '\x1b[31m\xff'");
  EXPECT_EQ(platform.lines, std::vector<std::string>{"Refused '\\x1b[31m\xef\xbf\xbd'"});
}

}  // namespace

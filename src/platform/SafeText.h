#pragma once
// Text that comes from outside the game (a server's answer, a URL, a library's error message)
// may hold any bytes. Before such text is logged, printed or kept for the state dump it goes
// through `SafeText`: the result is valid UTF-8 and shows every control character as an
// escape instead of letting a terminal act on it.
#include <string>
#include <string_view>

namespace engine {

// Valid UTF-8 is kept, except that control characters are written as escapes: C0 controls
// and DEL as "\n", "\r", "\t" or "\xNN", C1 controls, the line and paragraph separators and
// the direction marks and overrides as "\uNNNN". Each byte that is not part of a valid
// sequence (stray, overlong, a surrogate, past U+10FFFF, cut short) becomes U+FFFD. Clean
// text comes out unchanged, so applying it twice changes nothing.
std::string SafeText(std::string_view bytes);

}  // namespace engine

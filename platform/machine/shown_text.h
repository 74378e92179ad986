// Text from outside (a setting's value, a folder's name) as a one-line message may show it.
#pragma once

#include <string>
#include <string_view>

namespace pc {

// Folders are shown longer than values: their telling part is often at the end.
inline constexpr std::size_t kShownPathBytes = 256;

// Controls, malformed UTF-8 and the backslash become \xNN (\\ for the backslash), so that no
// newline or escape sequence reaches the terminal; text longer than `maxBytes` is cut there,
// never inside a character, and ends in "...".
std::string shownText(std::string_view text, std::size_t maxBytes = 64);

}  // namespace pc

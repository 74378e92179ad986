#include "platform/machine/shown_text.h"

#include <algorithm>

namespace pc {
namespace {

// The length of the UTF-8 character that starts `text`, 0 when it is not one that a terminal
// shows as it is (a malformed sequence, or a C1 control, which some terminals obey).
std::size_t printableCharacterLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead >= 0x20 && lead < 0x7f) {
        return 1;
    }
    const std::size_t length = lead >= 0xc2 && lead < 0xe0   ? 2
                               : lead >= 0xe0 && lead < 0xf0 ? 3
                               : lead >= 0xf0 && lead < 0xf5 ? 4
                                                             : 0;
    if (length == 0 || text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) {
            return 0;
        }
    }
    const bool c1Control = lead == 0xc2 && byte(1) < 0xa0;
    return c1Control ? 0 : length;
}

}  // namespace

std::string shownText(std::string_view value, std::size_t maxBytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    std::size_t at = 0;
    while (at < value.size()) {
        const auto byte = static_cast<unsigned char>(value[at]);
        const std::size_t length = byte == '\\' ? 0 : printableCharacterLength(value.substr(at));
        if (at + std::max<std::size_t>(length, 1) > maxBytes) {
            return shown + "...";
        }
        if (length > 0) {
            shown.append(value.substr(at, length));
            at += length;
        } else {
            shown += byte == '\\' ? std::string("\\\\")
                                  : std::string{'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
            ++at;
        }
    }
    return shown;
}

}  // namespace pc

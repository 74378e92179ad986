// The C++20 library pieces the sources use that libc++ 13 (Debian's emscripten) lacks, given to
// every file of the web build ahead of its own includes. Each behaves as the standard says for the
// uses here; a newer libc++ has them all and this header then adds nothing.
#pragma once

#ifdef __cplusplus
#include <version>
#endif

#if defined(__cplusplus) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <ranges>
#include <string>
#include <type_traits>

namespace std {

template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}

// Declared deleted for floating point in libc++ 13. The general format: an optional '-', no '+'
// or white space, decimal digits with an optional fraction and exponent, or inf / nan; on a
// value out of range `value` is left as it was.
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    const char* digits = first != last && *first == '-' ? first + 1 : first;
    if (digits == last || *digits == '+' || *digits == ' ' ||
        (*digits >= '\t' && *digits <= '\r')) {
        return {first, errc::invalid_argument};
    }
    // strtod would read a hexadecimal number where the general format reads the 0 before the x.
    if (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        value = *first == '-' ? -0.0 : 0.0;
        return {digits + 1, errc{}};
    }
    const string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double parsed = strtod(text.c_str(), &end);
    if (end == text.c_str()) {
        return {first, errc::invalid_argument};
    }
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) {
        return {stop, errc::result_out_of_range};
    }
    value = parsed;
    return {stop, errc{}};
}

namespace ranges {

template <class Range, class Value>
constexpr auto fill(Range&& range, const Value& value) {
    auto it = std::begin(range);
    for (const auto last = std::end(range); it != last; ++it) {
        *it = value;
    }
    return it;
}

}  // namespace ranges
}  // namespace std

#endif

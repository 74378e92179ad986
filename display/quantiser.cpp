#include "display/quantiser.h"

namespace display {

namespace {

// A w-bit quantiser: its largest value m, and the level of a channel value.
struct Quantiser {
    int bits;

    int largest() const { return (1 << bits) - 1; }
    int level(int value) const {
        const int m = largest();
        if (value < 0) {
            return 0;
        }
        if (value > 255) {
            return m;
        }
        return m * (255 / (2 * m) + value) / 255;
    }
    // Half the error, rounded toward minus infinity; none at the ends, where the error would
    // push the next pixel beyond what the field can show.
    std::int32_t halfError(int value) const {
        const int q = level(value);
        const int m = largest();
        if (q <= 0 || q >= m) {
            return 0;
        }
        return (value - q * 255 / m) >> 1;
    }
};

}  // namespace

QuantiserTables buildQuantiserTables(int bitsPerPixel) {
    const int a = bitsPerPixel / 3;
    const int b = (bitsPerPixel - a) / 2;
    const int c = bitsPerPixel - a - b;
    const Quantiser blue{a};
    const Quantiser green{c};
    const Quantiser red = b == c ? green : blue;
    QuantiserTables tables;
    for (int value = kQuantiserLowest; value < kQuantiserLowest + kQuantiserEntries; ++value) {
        const int i = QuantiserTables::index(value);
        tables.blue[i] = static_cast<std::uint16_t>(blue.level(value));
        tables.green[i] = static_cast<std::uint16_t>(green.level(value) << a);
        tables.red[i] = static_cast<std::uint16_t>(red.level(value) << (a + c));
        tables.blueError[i] = blue.halfError(value);
        tables.greenError[i] = green.halfError(value);
    }
    return tables;
}

}  // namespace display

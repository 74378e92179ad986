#include "numeric/rounding_mode.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace numeric {

#if defined(__SSE2__)

bool conversionRoundsToNearest() {
    // MXCSR's rounding control, bits 13 and 14: 00 is to nearest, ties to even.
    return (_mm_getcsr() & 0x6000u) == 0;
}

#else

bool conversionRoundsToNearest() {
    return false;
}

#endif

}  // namespace numeric

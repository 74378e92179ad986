// Whether the processor's own float-to-integer conversion follows nearestInt's rule: it does
// while the floating-point unit rounds to nearest, ties to even, which a program may change.
#pragma once

namespace numeric {

bool conversionRoundsToNearest();

}  // namespace numeric

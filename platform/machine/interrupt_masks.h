// The mask registers of the two interrupt controllers (ports 21h and A1h): bit n set holds back
// interrupt request n (master: 0 timer, 1 keyboard, 2 the slave's cascade).
#pragma once

#include <cstdint>

namespace pc {

struct InterruptMasks {
    // As DOS leaves them: timer, keyboard, cascade and floppy enabled on the master, only the
    // coprocessor on the slave.
    std::uint8_t master = 0xB8;
    std::uint8_t slave = 0xDF;

    bool timerEnabled() const { return (master & 0x01) == 0; }
    bool keyboardEnabled() const { return (master & 0x02) == 0; }
};

}  // namespace pc

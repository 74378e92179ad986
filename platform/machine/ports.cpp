// I/O ports. Each port belongs to a register group:
//
//   21h   master interrupt controller mask (read/write)
//   A1h   slave interrupt controller mask (read/write)
//   60h   keyboard data: reading it is the scene programs' once-a-frame poll, so it is also
//         their frame boundary; then it gives the scan code now at the port
//   3C7h  DAC read index (write)      3C8h  DAC write index (read/write)
//   3C9h  DAC data (read/write), auto-incrementing over red, green, blue
//
// A port nothing answers reads FFh (the floating bus) and ignores writes.
#include "platform/machine/dos.h"
#include "platform/machine/interrupt_masks.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/machine.h"
#include "platform/video/video_card.h"

namespace pc {

std::uint8_t inPort(std::uint16_t port) {
    Machine& machine = Machine::current();
    switch (port) {
        case 0x21:
            return machine.interruptMasks().master;
        case 0xA1:
            return machine.interruptMasks().slave;
        case 0x60:
            machine.frameBoundary();
            return machine.quitRequested() ? Keyboard::kEscMakeCode : machine.keyboard().dataPort();
        case 0x3C8:
            return machine.card().dac().writeIndex();
        case 0x3C9:
            return machine.card().dac().readData();
        default:
            return 0xFF;
    }
}

void outPort(std::uint16_t port, std::uint8_t value) {
    Machine& machine = Machine::current();
    switch (port) {
        case 0x21:
            machine.interruptMasks().master = value;
            break;
        case 0xA1:
            machine.interruptMasks().slave = value;
            break;
        case 0x3C7:
            machine.card().dac().setReadIndex(value);
            break;
        case 0x3C8:
            machine.card().dac().setWriteIndex(value);
            break;
        case 0x3C9:
            machine.card().dac().writeData(value);
            break;
        default:
            break;
    }
}

}  // namespace pc

// The two processor instructions the programs use directly.
#include <cstdio>

#include "platform/machine/clock.h"
#include "platform/machine/dos.h"
#include "platform/machine/fault.h"
#include "platform/machine/interrupt_masks.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/machine.h"

namespace pc {

// HLT: the processor sleeps until an interrupt the controllers let through. Of the PC's
// interrupt sources only the timer (the next tick) and the keyboard (the next key event) can
// wake it; with both held back it would sleep for ever, which the PC reports instead.
void halt() {
    Machine& machine = Machine::current();
    const InterruptMasks& masks = machine.interruptMasks();
    if (!masks.timerEnabled() && !masks.keyboardEnabled()) {
        char line[120];
        std::snprintf(line, sizeof line,
                      "HLT with the timer and the keyboard masked (port 21h = %02Xh): the "
                      "processor would never wake",
                      masks.master);
        stopOnFault(line);
    }
    std::optional<std::int64_t> tick;
    if (masks.timerEnabled()) {
        tick = machine.clock().nextTimerTick();
    }
    const Keyboard& keyboard = machine.keyboard();
    const std::uint64_t eventsBefore = keyboard.eventCount();
    const bool keyboardWakes = masks.keyboardEnabled();
    machine.waitUntil([&] { return keyboardWakes && keyboard.eventCount() != eventsBefore; }, tick);
}

std::uint64_t readTimeStampCounter() {
    return Machine::current().clock().timeStampCounter();
}

}  // namespace pc

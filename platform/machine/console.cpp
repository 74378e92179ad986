// The DOS console calls (int 21h). Output goes straight to standard output. The key-waiting
// test is the intro's once-a-frame poll and so its frame boundary; the read without echo waits
// as DOS does, until a key comes, with the machine's rules for time and for keys that can never
// come (Machine::waitUntil).
#include "platform/machine/console.h"

#include <cstdio>

#include "platform/machine/dos.h"
#include "platform/machine/machine.h"

namespace pc {

std::uint8_t Console::take() {
    if (waiting_.empty()) {
        return 0;
    }
    const std::uint8_t character = waiting_.front();
    waiting_.pop_front();
    return character;
}

void dosPrint(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Function 0Bh: AL = FFh when a character is waiting. After a quit request Esc always is.
bool dosKeyWaiting() {
    Machine& machine = Machine::current();
    machine.frameBoundary();
    return machine.quitRequested() || machine.console().keyWaiting();
}

// Function 08h: one character without echo.
std::uint8_t dosReadKey() {
    Machine& machine = Machine::current();
    Console& console = machine.console();
    machine.waitUntil([&console] { return console.keyWaiting(); }, std::nullopt);
    return machine.quitRequested() ? Console::kEsc : console.take();
}

}  // namespace pc

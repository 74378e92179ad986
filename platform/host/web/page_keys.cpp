#include "platform/host/web/page_keys.h"

#include <emscripten/emscripten.h>

namespace pc {
namespace {

std::mutex gCurrentLock;
PageKeys* gCurrent = nullptr;
// A stop from the page before the machine's keyboard exists, which it then starts with.
bool gQuitBeforeKeys = false;

}  // namespace

PageKeys::PageKeys() {
    std::lock_guard lock(gCurrentLock);
    gCurrent = this;
    quit_ = gQuitBeforeKeys;
}

PageKeys::~PageKeys() {
    std::lock_guard lock(gCurrentLock);
    gCurrent = nullptr;
}

void PageKeys::keyEvent(std::uint8_t xtScanCode, bool pressed, std::uint8_t character) {
    std::lock_guard lock(lock_);
    events_.push_back({xtScanCode, pressed, character});
}

void PageKeys::quitRequested() {
    std::lock_guard lock(lock_);
    quit_ = true;
}

void PageKeys::poll(InputSink& input, std::int64_t /*nowNanoseconds*/) {
    std::deque<Event> events;
    bool quit = false;
    {
        std::lock_guard lock(lock_);
        // The swap empties the queue under the lock; the sink then runs without it and holds up no
        // page call.
        events.swap(events_);
        // Never cleared, so each later poll asks to quit again.
        quit = quit_;
    }
    for (const Event& event : events) {
        input.keyEvent(event.xtScanCode, event.pressed, event.character);
    }
    if (quit) {
        input.quitRequested();
    }
}

}  // namespace pc

// Called by the page (page.js) on the browser's thread.
extern "C" {

EMSCRIPTEN_KEEPALIVE void demoPageKey(int xtScanCode, int pressed, int character) {
    std::lock_guard lock(pc::gCurrentLock);
    if (pc::gCurrent != nullptr) {
        pc::gCurrent->keyEvent(static_cast<std::uint8_t>(xtScanCode), pressed != 0,
                               static_cast<std::uint8_t>(character));
    }
}

EMSCRIPTEN_KEEPALIVE void demoPageQuit() {
    std::lock_guard lock(pc::gCurrentLock);
    if (pc::gCurrent != nullptr) {
        pc::gCurrent->quitRequested();
    } else {
        pc::gQuitBeforeKeys = true;
    }
}
}

// The DOS console's keyboard side: characters typed (at the terminal, into the window, or by
// the script) wait here until the program reads them with int 21h function 08h.
#pragma once

#include <cstdint>
#include <deque>

namespace pc {

class Console {
  public:
    static constexpr std::uint8_t kEsc = 27;

    void type(std::uint8_t character) { waiting_.push_back(character); }
    bool keyWaiting() const { return !waiting_.empty(); }
    std::uint8_t take();  // the oldest waiting character; 0 when none

  private:
    std::deque<std::uint8_t> waiting_;
};

}  // namespace pc

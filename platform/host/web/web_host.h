// The page's canvas as the PC's monitor: each presented screen is drawn at the mode's own size,
// which the page scales to 4:3 with sharp pixels; text mode shows the page's terminal instead.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine/host.h"

namespace pc {

class WebHost final : public Host {
  public:
    void present(const Picture& screen) override;
    // Keys come through PageKeys; the page has no events of its own for the machine.
    void pumpEvents(InputSink& /*input*/) override {}
    bool showsPictures() const override { return true; }

  private:
    std::vector<std::uint8_t> rgba_;  // the screen as the canvas takes it
    bool graphics_ = false;
};

}  // namespace pc

/*
 * Gives callers a host whose present and pumpEvents do nothing, so they need no special case for a
 * missing screen.
 */
#include "platform/host/headless_host.h"

namespace pc {
namespace {

class HeadlessHost final : public Host {
  public:
    void present(const Picture&) override {}
    void pumpEvents(InputSink&) override {}
    bool showsPictures() const override { return false; }
};

}  // namespace

std::unique_ptr<Host> makeHeadlessHost() {
    return std::make_unique<HeadlessHost>();
}

}  // namespace pc

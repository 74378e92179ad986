// The host without a screen: pictures go nowhere (capture, if any, is the machine's business)
// and no keys arrive but the terminal's and the scripted ones.
#include "host.h"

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

// Where every presented screen also goes besides the host (the capture's frames).
#pragma once

#include "platform/video/picture.h"

namespace pc {

class FrameSink {
  public:
    virtual ~FrameSink() = default;
    virtual void writeFrame(const Picture& screen) = 0;
};

}  // namespace pc

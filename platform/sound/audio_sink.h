// Where the audio that is heard also goes (the capture's audio.wav).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

class AudioSink {
  public:
    virtual ~AudioSink() = default;
    virtual void write(const std::int16_t* interleaved, std::size_t frames) = 0;
};

}  // namespace pc

// Capture of what the PC shows and plays: DIR/frame-NNNNNN.png for every presented frame (the
// decoded screen at the mode's own size) and DIR/audio.wav for all the sound that would have
// been heard (16-bit stereo).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/host/folder_files.h"
#include "platform/machine/frame_sink.h"
#include "platform/sound/audio_sink.h"
#include "platform/video/picture.h"

namespace pc {

class Capture final : public FrameSink, public AudioSink {
  public:
    // Creates the folder if needed, holds it for this run alone and clears the frames of an
    // earlier run from it; when that or starting audio.wav fails, the capture has failed from
    // the start. Every failure is told on stderr in one line, the one failure() gives.
    // `sampleRate` is the rate of the audio fed to write.
    Capture(std::string folder, int sampleRate);
    ~Capture() override;  // audio.wav synced to the disk, the folder let go
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    void writeFrame(const Picture& screen) override;
    // Appends `frames` interleaved stereo frames. Thread-safe against writeFrame.
    void write(const std::int16_t* interleaved, std::size_t frames) override;
    // Appends silence until the audio holds `frames` frames.
    void extendAudioTo(std::int64_t frames);
    // The end of the run: a capture whose folder or audio.wav was removed or replaced meanwhile
    // has failed, since what it wrote is no longer there.
    void finish();

    int sampleRate() const { return sampleRate_; }

    // A write failed (or the folder could not be prepared): nothing more is written.
    bool failed() const;
    // One line naming the folder or file and the reason; empty while nothing failed.
    std::string failure() const;

  private:
    std::string openFolder();
    bool folderStillThere() const;
    void failFolderGone();
    void failWritingFrame(const std::string& file, int error);
    void fail(const std::string& line);
    void failWriting(const std::string& file, int error);
    void failWritingLocked(const std::string& file, int error);
    void failLocked(const std::string& line);
    void closeAudio();
    void closeAudioLocked();

    std::string folder_;
    int directory_ = -1;               // the folder itself, which every file is written into
    folder_files::Identity identity_;  // to tell when its name no longer leads to it
    int sampleRate_;
    int frameNumber_ = 0;
    int audio_ = -1;                        // audio.wav's file descriptor
    folder_files::Identity audioIdentity_;  // its entry's, once named audio.wav
    std::uint64_t audioFrames_ = 0;
    std::atomic<bool> failed_{false};
    std::string failure_;
    mutable std::mutex mutex_;  // the sound thread appends while the main thread writes frames
};

// Creates `name` in the open folder `folder` (or folder_files::kCurrentFolder) as a
// new file, never over an existing entry nor through a link, and writes an RGB PNG of the
// picture into it; false on failure (EEXIST when the name was taken), with errno telling why
// and nothing left behind.
bool writePng(int folder, const std::string& name, const Picture& picture);

}  // namespace pc

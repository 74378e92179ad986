// Frames rendered with their rows spread over threads. Each thread has its own copy of the World,
// its objects and lights, refreshed at the start of every frame, and takes the next row nobody
// has taken yet. The caller's thread renders rows too, and keeps everything that goes in order:
// the frame's preparation and each row's start and spans (prepareRows). What a row cannot know at
// its start, the state a primary test leaves for later normals (carriedState), is checked after
// the frame against what the rows before it really left; a row that needed it is rendered again
// with it. The frames are those of renderFrame, byte for byte, for every thread count.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "raytracer/frame_render.h"
#include "raytracer/wake_counter.h"
#include "raytracer/world.h"

namespace raytracer {

class RowThreads {
  public:
    // threadCount 1 renders on the caller's thread alone, by renderFrame. A frame takes one
    // thread for every pixelsPerThread of its pixels, up to threadCount; the others sleep on.
    // Where the system gives fewer threads, threadCount() tells how many there are.
    explicit RowThreads(int threadCount, int pixelsPerThread = 1);
    ~RowThreads();
    RowThreads(const RowThreads&) = delete;
    RowThreads& operator=(const RowThreads&) = delete;

    int threadCount() const { return static_cast<int>(copies_.size()); }

    // renderFrame's frame. Nothing may change `world` while it runs.
    void renderFrame(World& world, std::uint8_t* destination);

  private:
    struct Copy;

    // Wakes the workers taking part in the frame and waits until they are done.
    void renderWithWorkers(World& world, int workers);
    void work(Copy& copy);
    void renderClaimedRows(Copy& copy);
    void settleCarriedStates(World& world);

    std::vector<std::unique_ptr<Copy>> copies_;  // the caller's first
    std::vector<std::thread> workers_;
    int pixelsPerThread_;

    // The frame in hand, written before it is published and read-only while rows render.
    const World* frame_ = nullptr;
    std::vector<RowStart> rows_;
    std::vector<ColumnSpan> spans_;       // row by row, one per active object
    std::vector<std::uint8_t> carried_;   // what each row's objects carry out of it
    std::vector<std::uint8_t> incoming_;  // what they really bring into it
    std::vector<int> redo_;

    std::atomic<int> nextRow_{0};
    int frameWorkers_ = 0;  // workers taking part in the frame in hand
    WakeCounter finishedWorkers_;
    std::atomic<bool> stopping_{false};
};

}  // namespace raytracer

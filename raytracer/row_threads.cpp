#include "raytracer/row_threads.h"

#include <algorithm>
#include <array>
#include <optional>
#include <system_error>
#include <typeinfo>

#include "raytracer/light.h"
#include "raytracer/scene_object.h"

namespace raytracer {

// A thread's own World, objects and lights. Objects are cloned when the registry changes, and
// copied member by member every frame.
struct RowThreads::Copy {
    // Raised for each frame the thread takes part in, and at the end; a line of its own, as each
    // thread waits on its own.
    alignas(64) WakeCounter frames;
    World world{0, 0};
    std::array<std::unique_ptr<SceneObject>, kRegistrySize> objects{};
    std::array<const SceneObject*, kRegistrySize> clonedFrom{};
    std::array<std::optional<Light>, kRegistrySize> lights{};

    void refresh(const World& frame);
};

namespace {

// Answers N for an entry that is not registered; refresh uses the result as an index, so active
// objects and selected lights must be in the registry.
template <typename T, std::size_t N>
int indexIn(const std::array<T*, N>& registry, const T* entry) {
    return static_cast<int>(std::find(registry.begin(), registry.end(), entry) - registry.begin());
}

// Grows but never shrinks, so a table may be longer than the frame in hand needs.
template <typename T>
void ensureSize(std::vector<T>& table, std::size_t size) {
    if (table.size() < size) {
        table.resize(size);
    }
}

}  // namespace

void RowThreads::Copy::refresh(const World& frame) {
    // The assignment brings over pointers to the caller's objects and lights; the loops below
    // redirect those in use to this thread's own.
    world = frame;
    for (int i = 0; i < frame.objectCount; ++i) {
        const SceneObject& source = *frame.objects[i];
        std::unique_ptr<SceneObject>& own = objects[i];
        const SceneObject* const existing = own.get();
        // A matching clonedFrom means the slot was filled before, so existing is not null when
        // typeid reads it. The class is compared too, since a new object may sit at an old one's
        // address.
        if (clonedFrom[i] != &source || typeid(*existing) != typeid(source)) {
            own = source.clone();
            own->world = &world;
            clonedFrom[i] = &source;
        } else {
            own->copyFrom(source);
        }
        world.objects[i] = own.get();
    }
    for (int i = 0; i < frame.lightCount; ++i) {
        // Copying a Light does not run the registering constructor, so the world's light list
        // stays as it is.
        lights[i] = *frame.lights[i];
        lights[i]->world = &world;
        world.lights[i] = &*lights[i];
    }
    // The order is kept, because spans_ and carried_ are indexed by position among the active
    // objects.
    for (int i = 0; i < frame.activeCount; ++i) {
        world.activeObjects[i] = objects[indexIn(frame.objects, frame.activeObjects[i])].get();
    }
    for (int i = 0; i < frame.haloLightCount; ++i) {
        world.haloLights[i] = &*lights[indexIn(frame.lights, frame.haloLights[i])];
    }
    for (int i = 0; i < frame.shadingLightCount; ++i) {
        world.shadingLights[i] = &*lights[indexIn(frame.lights, frame.shadingLights[i])];
    }
}

RowThreads::RowThreads(int threadCount, int pixelsPerThread)
    : pixelsPerThread_(std::max(pixelsPerThread, 1)) {
    for (int i = 0; i < std::max(threadCount, 1); ++i) {
        copies_.push_back(std::make_unique<Copy>());
    }
    workers_.reserve(copies_.size());
    for (std::size_t i = 1; i < copies_.size(); ++i) {
        try {
            workers_.emplace_back([this, &copy = *copies_[i]] { work(copy); });
        } catch (const std::system_error&) {
            // No more threads to be had (a limit on threads or on memory): the frames are the
            // same on fewer.
            copies_.resize(i);
            break;
        }
    }
}

RowThreads::~RowThreads() {
    stopping_.store(true);
    for (std::size_t i = 1; i < copies_.size(); ++i) {
        copies_[i]->frames.add(1);
    }
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

void RowThreads::work(Copy& copy) {
    int seen = 0;
    while (true) {
        copy.frames.waitWhile(seen);
        seen = copy.frames.load();
        if (stopping_.load()) {
            return;
        }
        const int workers = frameWorkers_;
        copy.refresh(*frame_);
        renderClaimedRows(copy);
        finishedWorkers_.add(1, workers);
    }
}

void RowThreads::renderClaimedRows(Copy& copy) {
    World& w = copy.world;
    const auto active = static_cast<std::size_t>(w.activeCount);
    // Relaxed order is enough, as the counter only hands out distinct rows; the data is
    // synchronised by frames and finishedWorkers_.
    for (int row = nextRow_.fetch_add(1, std::memory_order_relaxed); row < w.height;
         row = nextRow_.fetch_add(1, std::memory_order_relaxed)) {
        const std::size_t first = static_cast<std::size_t>(row) * active;
        // Whatever still reads kCarriedUnknown after the row was not set by it.
        for (std::size_t i = 0; i < active; ++i) {
            w.activeObjects[i]->setCarriedState(kCarriedUnknown);
        }
        renderRowAt(w, row, rows_[row], std::span(spans_).subspan(first, active));
        for (std::size_t i = 0; i < active; ++i) {
            carried_[first + i] = w.activeObjects[i]->carriedState();
        }
    }
}

void RowThreads::renderFrame(World& world, std::uint8_t* destination) {
    const int pixels = std::max(world.width, 0) * std::max(world.height, 0);
    // The caller counts as one of the threads: 64000 pixels at 16000 per thread make 4, hence 3
    // workers.
    const int workers = std::min(static_cast<int>(workers_.size()), pixels / pixelsPerThread_ - 1);
    if (workers < 1 || world.height < 1) {
        raytracer::renderFrame(world, destination);
        return;
    }
    beginFrame(world, destination);
    const auto rows = static_cast<std::size_t>(world.height);
    const std::size_t entries = rows * static_cast<std::size_t>(world.activeCount);
    // The tables must have their full size before any worker wakes, since growing may move them.
    ensureSize(rows_, rows);
    ensureSize(spans_, entries);
    ensureSize(carried_, entries);
    ensureSize(incoming_, entries);
    prepareRows(world, rows_, spans_);

    renderWithWorkers(world, workers);
    settleCarriedStates(world);
    endFrame(world);
}

void RowThreads::renderWithWorkers(World& world, int workers) {
    frame_ = &world;
    frameWorkers_ = workers;
    nextRow_.store(0, std::memory_order_relaxed);
    finishedWorkers_.reset();
    for (int i = 1; i <= workers; ++i) {
        copies_[i]->frames.add(1);
    }
    Copy& own = *copies_.front();
    own.refresh(world);
    renderClaimedRows(own);
    for (int finished = finishedWorkers_.load(); finished != workers;
         finished = finishedWorkers_.load()) {
        finishedWorkers_.waitWhile(finished);
    }
}

// Row by row, what each object really brings into a row is what the last row that set its
// state left. Rows start out with kCarriedUnknown, which normals read as 0, so a row whose
// objects really bring something else is rendered again with it - where a normal could have read
// it: only reflected rays reach a normal before the object's own primary test on the row.
void RowThreads::settleCarriedStates(World& world) {
    const int active = world.activeCount;
    const bool reflections =
        std::any_of(world.activeObjects.begin(), world.activeObjects.begin() + active,
                    [](const SceneObject* object) { return (object->flags & kReflective) != 0; });
    redo_.clear();
    // An object entering with state 1 whose rows carry out unknown, 0, unknown brings 1, 1, 0 into
    // them: with reflections rows 0 and 1 are redone, and it leaves the frame with 0.
    for (int i = 0; i < active; ++i) {
        SceneObject& object = *world.activeObjects[i];
        std::uint8_t state = object.carriedState();
        for (int row = 0; row < world.height; ++row) {
            const std::size_t at = static_cast<std::size_t>(row) * active + i;
            incoming_[at] = state;
            if (state != 0 && reflections) {
                redo_.push_back(row);
            }
            if (carried_[at] != kCarriedUnknown) {
                state = carried_[at];
            }
        }
        object.setCarriedState(state);
    }
    // Several objects can ask for the same row; it is rendered again once, with all their states
    // set.
    std::sort(redo_.begin(), redo_.end());
    redo_.erase(std::unique(redo_.begin(), redo_.end()), redo_.end());
    // The workers have finished, and this copy still holds the frame's objects from its refresh.
    World& w = copies_.front()->world;
    for (const int row : redo_) {
        const std::size_t first = static_cast<std::size_t>(row) * active;
        for (int i = 0; i < active; ++i) {
            w.activeObjects[i]->setCarriedState(incoming_[first + i]);
        }
        renderRowAt(w, row, rows_[row], std::span(spans_).subspan(first, active));
    }
}

}  // namespace raytracer

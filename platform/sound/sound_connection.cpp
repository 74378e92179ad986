/*
 * Holds the connection in force in one global: a scope swaps its own in and restores the previous
 * one, so nested scopes must end in reverse order.
 */
#include "platform/sound/sound_connection.h"

#include <utility>

namespace pc {
namespace {

SoundConnection gConnection;

}  // namespace

SoundConnectionScope::SoundConnectionScope(SoundConnection connection)
    : previous_(std::exchange(gConnection, std::move(connection))) {}

SoundConnectionScope::~SoundConnectionScope() {
    gConnection = std::move(previous_);
}

const SoundConnection& soundConnection() {
    return gConnection;
}

}  // namespace pc

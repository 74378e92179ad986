/*
 * Visits the slots by ascending index; the World must already exist, since attach receives its
 * pointer.
 */
#include "scenes/program_state.h"

namespace scenes {

void enableObjectsInSlotOrder(ProgramState& state) {
    for (auto& object : state.objectSlots) {
        if (object) {
            object->enabled = 1;
            object->attach(state.world.get());
        }
    }
}

}  // namespace scenes

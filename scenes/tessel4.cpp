// tessel4: scene 4 and its music on the virtual PC.
#include "platform/host/program_runner.h"
#include "scenes/frame_loop.h"
#include "scenes/tessel4_scene.h"

namespace {

int tessel4Main() {
    return scenes::runSceneProgram(scenes::tessel4::program);
}

}  // namespace

int main(int argc, char** argv) {
    return pc::runProgram("tessel4", argc, argv, tessel4Main);
}

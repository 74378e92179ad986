// tessel0: scene 0 on the virtual PC.
#include "platform/host/program_runner.h"
#include "scenes/frame_loop.h"
#include "scenes/tessel0_scene.h"

namespace {

int tessel0Main() {
    return scenes::runSceneProgram(scenes::tessel0::program);
}

}  // namespace

int main(int argc, char** argv) {
    return pc::runProgram("tessel0", argc, argv, tessel0Main);
}

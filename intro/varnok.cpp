// varnok: the intro, on the virtual PC.
#include "platform/host/program_runner.h"
#include "timeline.h"

int main() {
    return pc::runProgram(intro::main);
}

// varnok: the intro, on the virtual PC.
#include "intro/timeline.h"
#include "platform/host/program_runner.h"

int main() {
    return pc::runProgram(intro::main);
}

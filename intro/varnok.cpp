// varnok: the intro, on the virtual PC.
#include "intro/timeline.h"
#include "platform/host/program_runner.h"

int main(int argc, char** argv) {
    return pc::runProgram("varnok", argc, argv, intro::main);
}

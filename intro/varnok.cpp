// varnok: the intro, on the virtual PC.
#include "machine.h"
#include "timeline.h"

int main() {
    return pc::runProgram(intro::main);
}

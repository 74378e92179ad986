// Compiled as a file of the layer under test: includes the header the test names.
#include PROBE_HEADER

// Found in front of the system's header outside platform/host, where SDL2 must not be
// reached: an include of it there stops the build.
#error "SDL2 is reached only from platform/host"

// Found in front of the system's header outside platform/host, where libpng must not be
// reached: an include of it there stops the build.
#error "libpng is reached only from platform/host"

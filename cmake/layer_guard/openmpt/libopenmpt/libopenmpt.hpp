// Found in front of the system's header outside platform/sound, where libopenmpt must not be
// reached: an include of it there stops the build.
#error "libopenmpt is reached only from platform/sound"

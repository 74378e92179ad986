# cmake --install: the three programs, their data and a launcher under a prefix.
#   bin/varnok, bin/tessel0, bin/tessel4   the launcher, once under each name
#   lib/varnok-tessel/                     the programs themselves
#   share/varnok-tessel/                   the module and the pictures
# The launcher finds the other two folders from its own place, so the layout is fixed here.
set(demo_programs varnok tessel0 tessel4)
install(TARGETS ${demo_programs} RUNTIME DESTINATION lib/varnok-tessel)

# Exactly the generated files: the data folder of the build also holds what tests leave there.
get_directory_property(asset_files DIRECTORY tools/assets DEFINITION asset_files)
list(TRANSFORM asset_files PREPEND ${DEMO_DATA_DIR}/)
install(FILES ${asset_files} DESTINATION share/varnok-tessel)

foreach(program ${demo_programs})
    install(PROGRAMS tools/launcher/launcher.sh DESTINATION bin RENAME ${program})
endforeach()

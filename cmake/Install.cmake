# cmake --install: the three programs, their data and a launcher under a prefix, in the folders
# of GNUInstallDirs (here with their defaults):
#   bin/varnok, bin/tessel0, bin/tessel4   the launcher, once under each name
#   lib/varnok-tessel/                     the programs themselves
#   share/varnok-tessel/                   the module and the pictures
#   share/applications/, share/icons/      a desktop entry and an icon for each program
# The launcher finds the other two folders from its own place, so they must lie below the prefix.
include(GNUInstallDirs)
foreach(dir BINDIR LIBDIR DATADIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
        message(FATAL_ERROR "CMAKE_INSTALL_${dir} must lie below the prefix: the launcher "
                            "finds the programs and their data from its own place")
    endif()
endforeach()
set(DEMO_PROGRAM_DIR_INSTALLED ${CMAKE_INSTALL_LIBDIR}/varnok-tessel)
set(DEMO_DATA_DIR_INSTALLED ${CMAKE_INSTALL_DATADIR}/varnok-tessel)
file(RELATIVE_PATH DEMO_BIN_TO_PREFIX /prefix/${CMAKE_INSTALL_BINDIR} /prefix)

set(demo_programs varnok tessel0 tessel4)
install(TARGETS ${demo_programs} RUNTIME DESTINATION ${DEMO_PROGRAM_DIR_INSTALLED})

# Exactly the generated files: the data folder of the build also holds what tests leave there.
get_directory_property(asset_files DIRECTORY tools/assets DEFINITION asset_files)
list(TRANSFORM asset_files PREPEND ${DEMO_DATA_DIR}/)
install(FILES ${asset_files} DESTINATION ${DEMO_DATA_DIR_INSTALLED})

configure_file(tools/launcher/launcher.sh.in ${CMAKE_BINARY_DIR}/launcher.sh @ONLY)
foreach(program ${demo_programs})
    install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher.sh DESTINATION ${CMAKE_INSTALL_BINDIR}
            RENAME ${program})
endforeach()

# The desktop entries: varnok asks for its video mode in the terminal it was started from.
set(desktop_varnok "The intro: a video-mode menu, then pictures cued by the music;true")
set(desktop_tessel0 "A real-time ray tracer: mirror tubes and rings under halos;false")
set(desktop_tessel4 "A real-time ray tracer with shadows, while the music plays;false")
foreach(program ${demo_programs})
    list(GET desktop_${program} 0 desktop_comment)
    list(GET desktop_${program} 1 desktop_terminal)
    configure_file(tools/dist/program.desktop.in ${CMAKE_BINARY_DIR}/desktop/${program}.desktop
                   @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/desktop/${program}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES tools/dist/icons/${program}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
endforeach()

include(cmake/Package.cmake)

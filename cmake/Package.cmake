# CPack: the Debian package of the installation under /usr (cpack -G DEB in the build folder,
# as ./demo dist does). Its Depends come from the shared libraries the programs link, by
# dpkg-shlibdeps: SDL2, libopenmpt, libpng and what they need in turn.
set(CPACK_PACKAGE_NAME varnok-tessel)
set(CPACK_PACKAGE_VENDOR "varnok-tessel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "three real-time audiovisual programs first made for a DOS PC")
set(CPACK_PACKAGE_DESCRIPTION
    "varnok, an intro of pictures cued by an XM module, and tessel0 and tessel4, real-time ray tracers of spheres, tubes and tori, run on a small virtual PC in an SDL2 window with sound.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "varnok-tessel developers <varnok-tessel@localhost>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

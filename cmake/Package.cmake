# The Debian package: `cpack -G DEB` in the build folder (or the `package` target) makes
# barrowdeep_VERSION_ARCH.deb from the install rules, with stripped programs and the
# dependencies dpkg-shlibdeps finds. The build's hardening flags come from dpkg-buildflags
# (cmake/Hardening.cmake).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME barrowdeep)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Barrowdeep developers")
set(CPACK_PACKAGE_CONTACT "Barrowdeep maintainers <maintainers@users.noreply.c-seed-fc332283.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# The synopsis line, then the long description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tile-based puzzle game of pushing, fire and water")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Steer a hero through 51 underground levels. He pushes chains of objects as
far as his strength carries them, drops balls into boxes to open the exit,
turns keys in locks, throws switches that light flame nozzles, loads pressure
plates to open gates, lights kegs and bombs that blow up walls, and steers
water through pipes into drains to put out fires and float crates.
.
The package also holds barrowdeep-tool, the command line for checking levels,
replaying solutions and drawing pictures of the game.")
# Everything installed is owned by root, directories 0755 and files 0644 (programs 0755).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
# Reproducible: cpack runs cmake/PackageTime.cmake first, which sets SOURCE_DATE_EPOCH (unless
# it is set) to the time of the commit the tree is at; cpack then gives every file in the
# package that time, and lists the files sorted. Two builds of one commit make the same bytes
# (tests/package_reproducible.sh).
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageTime.cmake)
set(CPACK_BD_SOURCE_DIR ${PROJECT_SOURCE_DIR})
include(CPack)

# Debian's hardening flags from dpkg-buildflags (every feature: fortified string functions,
# stack protector and clash protection, read-only relocations bound at load, PIE), for the
# normal optimised builds on Linux, so the programs in the package carry them. The build type
# keeps deciding optimisation and debug info; the sanitizer builds and cross builds go without.
option(BD_HARDENING "Build with the hardening flags of dpkg-buildflags when it is there" ON)
if(BD_HARDENING AND NOT BD_SANITIZE AND NOT BD_TSAN AND NOT CMAKE_CROSSCOMPILING
   AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  find_program(BD_DPKG_BUILDFLAGS dpkg-buildflags)
  if(BD_DPKG_BUILDFLAGS)
    set(BD_HARDENING_FLAGS "")
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                              ${BD_DPKG_BUILDFLAGS} --get ${kind}
                      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
      separate_arguments(flags UNIX_COMMAND "${flags}")
      list(FILTER flags EXCLUDE REGEX "^-O|^-g$|prefix-map=")
      if(kind STREQUAL "LDFLAGS")
        add_link_options(${flags})
      else()
        add_compile_options(${flags})
      endif()
      list(APPEND BD_HARDENING_FLAGS ${flags})
    endforeach()
    list(REMOVE_DUPLICATES BD_HARDENING_FLAGS)
    message(STATUS "Hardening flags from dpkg-buildflags: ${BD_HARDENING_FLAGS}")
  endif()
endif()

# The Windows build of the game (scripts/build-windows.sh, preset "windows"):
# cross-compiled with MinGW-w64 on the same CMake files as the Linux build. What the Linux build
# makes with programs of this machine (the touch-menu buttons, the pictures, the sounds, the
# packed levels) cannot be made by Windows programs during a cross build, so a Linux build made
# first (BD_HOST_BUILD) hands over its outputs. Debian has no MinGW SDL2, libpng or FreeType:
# the Windows build needs none of them (the game's own Win32 layer, no PNG tools).
set(BD_WINDOWS_BUILD ON)
set(BD_HOST_BUILD "" CACHE PATH "A finished Linux build of this tree whose generated files the Windows build takes")
if(NOT BD_HOST_BUILD OR NOT EXISTS "${BD_HOST_BUILD}/data/Barrowdeep/GrDataC.dat")
  message(FATAL_ERROR "the Windows build needs a finished Linux build: BD_HOST_BUILD "
                      "('${BD_HOST_BUILD}') has no data/Barrowdeep/GrDataC.dat "
                      "(scripts/build-windows.sh builds it first)")
endif()
set(BD_HOST_TOOL "${BD_HOST_BUILD}/barrowdeep-tool")

# -O2 as the Linux build (GCC 12's -O3 warns wrongly about vector copies in the tests).
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

# Static: barrowdeep.exe runs from its folder with nothing to install. Unicode entry points.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
add_link_options(-static -static-libgcc -static-libstdc++ -s)

# GoogleTest from Debian's sources (there is no MinGW package of it), for the tests under wine.
if(EXISTS /usr/src/googletest/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  message(FATAL_ERROR "the Windows build's tests need GoogleTest's sources in /usr/src/googletest "
                      "(Debian package googletest; scripts/setup.sh installs it)")
endif()

# Tests that drive Linux programs, check the Linux data build or the Linux places of the data
# folder: they run in the Linux build only (Windows' own places: platform/win32/tests).
set(BD_WINDOWS_SKIPPED_TESTS file_fault_test safe_file_test solver_narrow_test data_test datafolder_test gfx_tool_test trace_test solver_test design_tool_test shell_e2e_test shell_wine_test tiled_test share_code_test level_set_test)

# Every wine run of this build uses a private wine prefix and home in the build tree: the home
# holds an ALSA set-up whose default device plays into nothing, so the wave output opens in a
# container without a sound card (it plays faster than real time: fine for tests, not for ears).
set(BD_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(BD_WINE_HOME ${CMAKE_BINARY_DIR}/wine-home)
file(MAKE_DIRECTORY ${BD_WINE_HOME})
file(WRITE ${BD_WINE_HOME}/.asoundrc "pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
set(BD_WINE_TEST_ENVIRONMENT
  "WINEPREFIX=${BD_WINE_PREFIX}" "WINEDEBUG=-all" "HOME=${BD_WINE_HOME}" "WINEDLLOVERRIDES=mscoree,mshtml=")

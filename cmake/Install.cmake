# Installing like a Linux game, in the layout Debian uses for games (GNUInstallDirs):
#   games/barrowdeep (or bin/ with -DBD_GAME_IN_BIN=ON)   the game
#   bin/barrowdeep-tool                                   the tool
#   share/barrowdeep/                                     the data folder itself
#   share/applications/, share/icons/hicolor/NxN/apps/,   the menu entry, the icons drawn by
#   share/metainfo/                                       bd-art, the software centre's entry
#   share/man/man6/barrowdeep.6.gz, man1/barrowdeep-tool.1.gz
#   share/doc/barrowdeep/                                 README.md.gz, copyright, changelog.gz
# Included at the end of the top CMakeLists.txt, once every target exists.
include(GNUInstallDirs)

option(BD_GAME_IN_BIN "Install the game into bin/ instead of games/" OFF)
if(BD_GAME_IN_BIN)
  set(BD_GAME_INSTALL_DIR ${CMAKE_INSTALL_BINDIR})
else()
  set(BD_GAME_INSTALL_DIR games)
endif()
set(BD_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/barrowdeep)
set(BD_DOC_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/doc/barrowdeep)
set(BD_APP_ID org.barrowdeep.barrowdeep)

# Installed files are world-readable whatever the umask of whoever installs them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The game finds the data it was installed with: first from where the program lies (so a tree
# installed with --prefix or unpacked elsewhere works), then where this build would put it.
set(BD_INSTALLED_DATA_FULL ${CMAKE_INSTALL_PREFIX}/${BD_DATA_INSTALL_DIR})
if(IS_ABSOLUTE ${BD_DATA_INSTALL_DIR})
  set(BD_INSTALLED_DATA_FULL ${BD_DATA_INSTALL_DIR})
endif()
file(RELATIVE_PATH BD_DATA_FROM_PROGRAM ${CMAKE_INSTALL_PREFIX}/${BD_GAME_INSTALL_DIR} ${BD_INSTALLED_DATA_FULL})
if(TARGET bd_world)
  set(bd_folder_target bd_world)
else()
  set(bd_folder_target barrowdeep_core)
endif()
set_property(SOURCE ${PROJECT_SOURCE_DIR}/world/datafolder.cpp TARGET_DIRECTORY ${bd_folder_target} APPEND PROPERTY
  COMPILE_DEFINITIONS BD_INSTALLED_DATA_DIR="${BD_INSTALLED_DATA_FULL}/" BD_DATA_FROM_PROGRAM="${BD_DATA_FROM_PROGRAM}/")

if(TARGET barrowdeep)
  install(TARGETS barrowdeep RUNTIME DESTINATION ${BD_GAME_INSTALL_DIR})
endif()
install(TARGETS barrowdeep-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (`--strip`, and the package) also drops the compiler's notes, as Debian's
# own packaging does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(p \"${BD_GAME_INSTALL_DIR}/barrowdeep\" \"${CMAKE_INSTALL_BINDIR}/barrowdeep-tool\")
      set(f \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${p}\")
      if(EXISTS \"\${f}\")
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note \"\${f}\")
      endif()
    endforeach()
  endif()")

# The data folder: what the build made, never a LevelInfo.dat (progress is per user).
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/Barrowdeep/ DESTINATION ${BD_DATA_INSTALL_DIR}
        FILES_MATCHING PATTERN "*.dat" PATTERN "*.wav" PATTERN "Solution*.txt" PATTERN "LevelText.txt" PATTERN "DataStamp.txt" PATTERN "*.mo"
        PATTERN "LevelInfo.dat" EXCLUDE)

# The desktop's pieces and the package: a native Linux build only (a cross build has no art
# generator to run, and its programs are not for this desktop).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING AND TARGET bd-art)
  # The icons, drawn at every size by our art generator.
  set(BD_ICON_SIZES 16 32 48 64 128 256)
  set(BD_ICON_DIR ${CMAKE_BINARY_DIR}/data/icons)
  set(BD_ICON_FILES "")
  foreach(size ${BD_ICON_SIZES})
    list(APPEND BD_ICON_FILES ${BD_ICON_DIR}/barrowdeep-${size}.png)
  endforeach()
  # Also barrowdeep.ico (the Windows build takes it from here) and window_icon.inc, the pixels
  # the desktop game builds in for its window (platform/sdl/window_icon.cpp).
  add_custom_command(OUTPUT ${BD_ICON_FILES} ${BD_ICON_DIR}/barrowdeep.ico ${BD_ICON_DIR}/window_icon.inc
    COMMAND bd-art --icons ${BD_ICON_DIR}
    DEPENDS bd-art
    COMMENT "Drawing the icons"
    VERBATIM)
  add_custom_target(app-icons DEPENDS ${BD_ICON_FILES} ${BD_ICON_DIR}/barrowdeep.ico ${BD_ICON_DIR}/window_icon.inc)
  if(TARGET bd_platform_sdl)
    add_dependencies(bd_platform_sdl app-icons)
    target_include_directories(bd_platform_sdl PRIVATE ${BD_ICON_DIR})
    # The window's class is the menu entry's name, so that desktops match the two.
    target_compile_definitions(bd_platform_sdl PRIVATE BD_APP_ID="${BD_APP_ID}")
  endif()
  foreach(size ${BD_ICON_SIZES})
    install(FILES ${BD_ICON_DIR}/barrowdeep-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME barrowdeep.png)
  endforeach()

  # The menu entry and the software centre's entry.
  set(BD_PACKAGING ${PROJECT_SOURCE_DIR}/packaging/linux)
  # Both carry the translations of po/ (msgfmt merges them in at build time).
  configure_file(${BD_PACKAGING}/barrowdeep.desktop.in ${CMAKE_BINARY_DIR}/packaging/untranslated/${BD_APP_ID}.desktop @ONLY)
  configure_file(${BD_PACKAGING}/barrowdeep.metainfo.xml.in ${CMAKE_BINARY_DIR}/packaging/untranslated/${BD_APP_ID}.metainfo.xml @ONLY)
  find_program(BD_MSGFMT msgfmt REQUIRED)
  file(GLOB BD_PO_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/po/*.po)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/packaging/${BD_APP_ID}.desktop ${CMAKE_BINARY_DIR}/packaging/${BD_APP_ID}.metainfo.xml
    COMMAND ${BD_MSGFMT} --desktop --template=${CMAKE_BINARY_DIR}/packaging/untranslated/${BD_APP_ID}.desktop
            -d ${PROJECT_SOURCE_DIR}/po -o ${CMAKE_BINARY_DIR}/packaging/${BD_APP_ID}.desktop
    COMMAND ${BD_MSGFMT} --xml --template=${CMAKE_BINARY_DIR}/packaging/untranslated/${BD_APP_ID}.metainfo.xml
            -d ${PROJECT_SOURCE_DIR}/po -o ${CMAKE_BINARY_DIR}/packaging/${BD_APP_ID}.metainfo.xml
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/untranslated/${BD_APP_ID}.desktop
            ${CMAKE_BINARY_DIR}/packaging/untranslated/${BD_APP_ID}.metainfo.xml ${BD_PO_FILES} ${PROJECT_SOURCE_DIR}/po/LINGUAS
    COMMENT "Translating the menu entry and the metainfo"
    VERBATIM)
  add_custom_target(desktop-entries ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/${BD_APP_ID}.desktop
                                                ${CMAKE_BINARY_DIR}/packaging/${BD_APP_ID}.metainfo.xml)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/${BD_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/${BD_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # Man pages and the changelog, compressed as Debian wants them (gzip -9n: no name, no time).
  find_program(BD_GZIP gzip REQUIRED)
  set(BD_GZIPPED "")
  foreach(pair "barrowdeep.6;man6" "barrowdeep-tool.1;man1" "changelog;doc")
    list(GET pair 0 name)
    list(GET pair 1 where)
    set(out ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
    set(source ${BD_PACKAGING}/${name})
    if(name STREQUAL "barrowdeep.6")
      # Written by the build from the command line's table of options (platform/CMakeLists.txt).
      set(source ${CMAKE_BINARY_DIR}/packaging/barrowdeep.6)
    endif()
    add_custom_command(OUTPUT ${out}
      COMMAND ${BD_GZIP} -9nc ${source} > ${out}
      DEPENDS ${source}
      COMMENT "Compressing ${name}")
    list(APPEND BD_GZIPPED ${out})
    if(where STREQUAL "doc")
      install(FILES ${out} DESTINATION ${BD_DOC_INSTALL_DIR})
    else()
      install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/${where})
    endif()
  endforeach()
  # The README too: Debian keeps documentation compressed (the copyright file stays plain).
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/README.md.gz
    COMMAND ${BD_GZIP} -9nc ${PROJECT_SOURCE_DIR}/README.md > ${CMAKE_BINARY_DIR}/packaging/README.md.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/README.md
    COMMENT "Compressing README.md")
  list(APPEND BD_GZIPPED ${CMAKE_BINARY_DIR}/packaging/README.md.gz)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/README.md.gz DESTINATION ${BD_DOC_INSTALL_DIR})
  add_custom_target(install-files ALL DEPENDS ${BD_GZIPPED})
  add_dependencies(install-files app-icons)
  if(TARGET man-page)
    add_dependencies(install-files man-page)
  endif()
  install(FILES ${BD_PACKAGING}/copyright DESTINATION ${BD_DOC_INSTALL_DIR})

  # Lintian's word on the one deliberate exception (see the file).
  install(FILES ${BD_PACKAGING}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME barrowdeep)

  include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
endif()

# The package as a distribution would check it (tests/package_check.sh), in the hardened
# normal build only: the sanitizer builds make no package worth shipping.
if(BD_TESTS AND BD_HARDENING_FLAGS AND TARGET install-files)
  add_test(NAME package_check COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package_check.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_check PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
# Two builds in different folders make the same package, byte for byte.
if(BD_TESTS AND BD_HARDENING_FLAGS AND TARGET install-files)
  add_test(NAME package_reproducible COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package_reproducible.sh
           ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  set_tests_properties(package_reproducible PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900 ENVIRONMENT BD_TEST_JOBS=2)
endif()
# The man pages hold every option and key of the game's --help and every command of the tool's.
if(BD_TESTS AND TARGET barrowdeep)
  add_test(NAME man_pages_check COMMAND bash ${PROJECT_SOURCE_DIR}/tests/man_pages_check.sh ${CMAKE_BINARY_DIR})
endif()
# ./play against stand-ins: root only for the packages, the build and the game as the user.
if(BD_TESTS)
  add_test(NAME play_check COMMAND bash ${PROJECT_SOURCE_DIR}/tests/play_check.sh)
  set_tests_properties(play_check PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
# scripts/setup.sh waiting for the package lock, against a stand-in apt-get.
if(BD_TESTS)
add_test(NAME setup_lock_check COMMAND bash ${PROJECT_SOURCE_DIR}/tests/setup_lock_check.sh)
endif()

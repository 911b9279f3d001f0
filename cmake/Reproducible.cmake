# Programs that do not depend on where the tree or the build folder lies: the source folder is
# written as "." and the build folder as "build" in file names the compiler keeps (assertions,
# debug information), so that two builds of one commit in different folders make the same
# bytes (the package's check: tests/package_reproducible.sh). GCC and clang take the last
# matching map first, so the build folder (often inside the tree) comes last.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
endif()

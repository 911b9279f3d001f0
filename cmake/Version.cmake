# The program version for --version: the project's version, and the git commit when the build
# comes from a checkout. The commit is looked up at every build (not only at configure time), so
# a build after a new commit says the new one; the header is only rewritten when it changes.
set(BD_VERSION_HEADER ${CMAKE_BINARY_DIR}/generated/bd_version.h)
add_custom_target(bd-version-header
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUT=${BD_VERSION_HEADER}
          -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/WriteVersion.cmake
  BYPRODUCTS ${BD_VERSION_HEADER}
  COMMENT "Version and commit"
  VERBATIM)
add_library(bd_version STATIC ${PROJECT_SOURCE_DIR}/platform/version.cpp)
add_dependencies(bd_version bd-version-header)
target_include_directories(bd_version PUBLIC ${BD_LAYER_VIEWS}/front_end PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_compile_options(bd_version PRIVATE ${BD_WARNINGS})

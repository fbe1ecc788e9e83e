# GoogleTest: Debian's package natively, built from its installed sources for mingw.
if(WIN32)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(VYX_GTEST_LIBS gmock gtest_main)
else()
  find_package(GTest REQUIRED)
  set(VYX_GTEST_LIBS GTest::gmock GTest::gtest_main)
endif()

# Wine runs the Windows test binaries quietly and without offering to install extras.
set(VYX_TEST_ENV "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml=")

# vyx_glob_test(<name> <dir> [SOURCES ...] DEPS ...): one test binary of every .cpp in <dir>,
# with helper sources shared with another test directory.
function(vyx_glob_test name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vyx_flags ${VYX_GTEST_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${VYX_TEST_ENV}" TIMEOUT 600)
endfunction()

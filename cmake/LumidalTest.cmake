# lumidal_add_test(<name> SOURCES <files...> LIBS <targets...> [WORKING_DIRECTORY <dir>])
#
# One GoogleTest executable and one CTest entry for it (starting a Wine process is costly, so the
# cases of a program run in one go). The Windows builds run it under Wine (CMakeLists.txt).
function(lumidal_add_test name)
  cmake_parse_arguments(T "" "WORKING_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE LUMIDAL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             LUMIDAL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY "${T_WORKING_DIRECTORY}")
endfunction()

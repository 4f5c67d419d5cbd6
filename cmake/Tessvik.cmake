# Helpers shared by every folder's CMakeLists.txt.

# tessvik_library(<name> [DEPENDS <targets>...])
# One static library from every .cpp/.h below the calling folder.
function(tessvik_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# tessvik_link_whole(<target> <libraries>...)
# Links libraries whole, so that the form classes they register at start-up
# are kept even though nothing refers to them by symbol.
function(tessvik_link_whole target)
  if(NOT ARGN)
    return()
  endif()
  set(_files "")
  foreach(lib ${ARGN})
    string(APPEND _files " $<TARGET_FILE:${lib}>")
  endforeach()
  target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive${_files} -Wl,--no-whole-archive")
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()

# tessvik_tests(<name> LIBS <libraries>... [LINK <extra targets>...])
# One GoogleTest program test_<name> from the .cpp files of the calling folder.
function(tessvik_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS;LINK" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(_target test_${name})
  add_executable(${_target} ${_sources})
  set_target_properties(${_target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  tessvik_link_whole(${_target} ${ARG_LIBS})
  target_link_libraries(${_target} PRIVATE test_support ${ARG_LINK})
  target_compile_definitions(${_target} PRIVATE
    TESSVIK_BUILD_DIR="${PROJECT_BINARY_DIR}" TESSVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${_target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 60 ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()

# Helpers shared by every folder's CMakeLists.txt.
#
# Each project library is compiled once, as objects, and packed twice: a
# static library the shipped programs link (as they always have), and a
# shared one <name>_shared the test and benchmark programs link, so that some
# fifty of them do not each carry a copy of the whole program.

# tessvik_add_library(<name> SOURCES <files>... [DEPENDS <targets>...] [PRIVATE <targets>...] [NO_UNITY])
function(tessvik_add_library name)
  cmake_parse_arguments(ARG "NO_UNITY" "" "SOURCES;DEPENDS;PRIVATE" ${ARGN})
  set(_objects ${name}_objects)
  add_library(${_objects} OBJECT ${ARG_SOURCES})
  target_include_directories(${_objects} PUBLIC ${PROJECT_SOURCE_DIR})
  set(_compile_deps "")
  set(_shared_deps "")
  foreach(dep ${ARG_DEPENDS})
    if(TARGET ${dep}_objects)
      list(APPEND _compile_deps ${dep}_objects)
      list(APPEND _shared_deps ${dep}_shared)
    else()
      list(APPEND _compile_deps ${dep})
      list(APPEND _shared_deps ${dep})
    endif()
  endforeach()
  target_link_libraries(${_objects} PUBLIC ${_compile_deps} PRIVATE ${ARG_PRIVATE})
  if(NOT ARG_NO_UNITY)
    tessvik_unity(${_objects})
  endif()

  add_library(${name} STATIC $<TARGET_OBJECTS:${_objects}>)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE})

  add_library(${name}_shared SHARED $<TARGET_OBJECTS:${_objects}>)
  target_include_directories(${name}_shared PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name}_shared PUBLIC ${_shared_deps} PRIVATE ${ARG_PRIVATE})
  set_target_properties(${name}_shared PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
  # Both only pack the objects, which were moc'ed already.
  set_target_properties(${name} ${name}_shared PROPERTIES AUTOMOC OFF)
endfunction()

# tessvik_unity(<target>)
# Most of a unit's compile time goes on reading the Qt headers: a target's
# units are compiled a batch at a time, so the headers are read once a batch.
# Names at file scope (an anonymous namespace included) must therefore differ
# between the units of a folder.
function(tessvik_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # A unit's own types in an anonymous namespace, held by a class its header
  # declares, are fine; GCC warns only because the batch is the main file.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# tessvik_test_code(<target>)
# Test code is compiled with light optimisation and line tables only: it is
# compiled often and run little; the libraries it tests keep the build type's.
function(tessvik_test_code target)
  tessvik_unity(${target})
  target_compile_options(${target} PRIVATE -O1 -g1)
endfunction()

# tessvik_library(<name> [DEPENDS <targets>...] [PRIVATE <targets>...] [EXCLUDE <regex>] [NO_UNITY])
# A library from every .cpp/.h below the calling folder (less those matching EXCLUDE).
function(tessvik_library name)
  cmake_parse_arguments(ARG "NO_UNITY" "EXCLUDE" "DEPENDS;PRIVATE" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(ARG_EXCLUDE)
    list(FILTER _sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set(_no_unity "")
  if(ARG_NO_UNITY)
    set(_no_unity NO_UNITY)
  endif()
  tessvik_add_library(${name} SOURCES ${_sources} DEPENDS ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE} ${_no_unity})
endfunction()

# tessvik_link_whole(<target> <libraries>...)
# Links static libraries whole, so that the form classes they register at
# start-up are kept even though nothing refers to them by symbol.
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

# tessvik_link_shared(<target> <libraries>...)
# Links a test or benchmark program: project libraries through their shared
# form, anything else as named.
function(tessvik_link_shared target)
  set(_libs "")
  foreach(lib ${ARGN})
    if(TARGET ${lib}_shared)
      list(APPEND _libs ${lib}_shared)
    else()
      list(APPEND _libs ${lib})
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE ${_libs})
  # A shared library linked only for the forms it registers must stay.
  target_link_options(${target} PRIVATE -Wl,--no-as-needed)
endfunction()

# tessvik_tests(<name> LIBS <libraries>... [LINK <extra targets>...] [TIMEOUT <seconds>])
# One GoogleTest program test_<name> from the .cpp files of the calling folder.
function(tessvik_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS;LINK" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(_target test_${name})
  add_executable(${_target} ${_sources})
  set_target_properties(${_target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  set_property(GLOBAL APPEND PROPERTY TESSVIK_TEST_PROGRAMS "$<TARGET_FILE:${_target}>")
  tessvik_link_shared(${_target} test_support ${ARG_LIBS} ${ARG_LINK})
  tessvik_test_code(${_target})
  target_compile_definitions(${_target} PRIVATE
    TESSVIK_BUILD_DIR="${PROJECT_BINARY_DIR}" TESSVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # The program's tests run as one process in a shuffled order with a fixed
  # seed, so CI repeats it: a test leaning on what an earlier one left behind
  # fails, and the process starts once instead of once per test (a third of
  # the suite's time went into starting). Other seeds: scripts/run-tests-shuffled.
  add_test(NAME ${_target}
    COMMAND ${_target} --gtest_shuffle --gtest_random_seed=1 --gtest_brief=1 "--gtest_filter=-*LibreOffice*")
  set_tests_properties(${_target} PROPERTIES TIMEOUT 1800 ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  # Tests that start LibreOffice run one at a time on the run's warmed profile,
  # with a time-out that fits a slow machine.
  gtest_discover_tests(${_target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "*LibreOffice*"
    PROPERTIES TIMEOUT 900 RESOURCE_LOCK libreoffice FIXTURES_REQUIRED libreoffice
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TESSVIK_LO_PROFILE=${TESSVIK_LO_PROFILE}")
endfunction()

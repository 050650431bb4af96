# Helpers shared by the folders' CMakeLists.

# quorvi_library(NAME DEPS...): one static library from every .cpp/.h in the calling folder.
# A folder with no sources yet gives an interface library, so that dependants can link it already.
function(quorvi_library name)
  file(GLOB _src CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB _hdr CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(_src)
    add_library(${name} STATIC ${_src} ${_hdr})
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# The tests that start threads or processes of the program carry the ctest label "threads", which
# `make tsan` runs under ThreadSanitizer: those whose full name (suite and test) holds one of these
# words. A test prints (the print job's workers) and says "Print"; reads another program's
# clipboard ("Clipboard", "Paste"); runs our code on threads of its own ("Thread"); starts the
# program or a probe of its own program, or forks a child that saves or holds a lock ("Process",
# "Fresh", "LaterStart", "Copies", "Lock", "Killed"); ends a window's wait from another thread
# ("WindowWait"). A new test of such a kind takes one of the words into its name (or a word that
# names a new kind comes here).
set(QUORVI_THREAD_TESTS
    "Print|Clipboard|Paste|Thread|Process|Fresh|LaterStart|Copies|Lock([A-Z.]|s[A-Z]|$)|Killed|WindowWait")

# quorvi_tests(NAME [SCREEN json] DEPS...): one test program from every .cpp in the calling
# folder, its tests registered with ctest one by one. The offscreen platform shows one screen of
# 800 x 800 pixels unless SCREEN names a configuration of its screens. That configuration is built
# into the program, whose main hands it to the platform (tests/test_main.cpp): Qt reads the
# platform's settings as Latin-1 and splits them at colons, so no path of the checkout goes there.
# The tests' environment holds no path either (a ";" in one would end it; SANE's empty
# configuration folder is the test main's), so that the tests run wherever the project lies.
function(quorvi_tests name)
  cmake_parse_arguments(_qt "" "SCREEN" "" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src} "${PROJECT_SOURCE_DIR}/tests/test_main.cpp")
  target_link_libraries(${name} PRIVATE ${_qt_UNPARSED_ARGUMENTS} Qt6::Test GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  if(_qt_SCREEN)
    file(READ "${_qt_SCREEN}" _screens)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_qt_SCREEN}")
    file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${name}_screens.cpp" @ONLY CONTENT [=[
// Made by CMake (quorvi_tests SCREEN): the screens of the offscreen platform for this program.
extern const char kTestScreens[];
const char kTestScreens[] = R"json(@_screens@)json";
]=])
    target_sources(${name} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/${name}_screens.cpp")
    target_compile_definitions(${name} PRIVATE QUORVI_TEST_SCREENS)
  endif()
  # The test's time (tests/TestTime.h): ctest's timeout.
  target_compile_definitions(${name} PRIVATE QUORVI_TEST_SECONDS=${QUORVI_TEST_SECONDS})
  # ctest asks the program for its tests as it starts (PRE_TEST); a busy machine or a sanitizer
  # may hold that program's start longer than the 5 s gtest_discover_tests gives it by default.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT ${QUORVI_TEST_SECONDS})
  # The label "threads" (ThreadSanitizer's tests, `make tsan`) goes to the tests whose names
  # QUORVI_THREAD_TESTS matches. The names are known only once the program lists them, before
  # ctest runs (PRE_TEST), so the label is set by a script ctest reads after that list, which
  # gtest_discover_tests leaves in ${name}_TESTS.
  set(_labels "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  file(WRITE "${_labels}" "\
foreach(_test IN LISTS ${name}_TESTS)
  if(_test MATCHES [==[${QUORVI_THREAD_TESTS}]==])
    set_tests_properties(\"\${_test}\" PROPERTIES LABELS threads)
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_labels}")
endfunction()

# quorvi_check_layering(FOLDERS...): stops the configuration when a library includes a header
# of a library folder it does not link, directly or through its dependencies. Every library's
# public include path holds the project root (so that headers are named "folder/Header.h"),
# which by itself would let platform/ include "app/..."; this check keeps the layering. Each
# folder is built as the library quorvi_<folder>. Relative includes that leave the folder are
# refused as well.
function(quorvi_check_layering)
  set(folders ${ARGN})
  foreach(folder IN LISTS folders)
    # The folders this library may include: its own and those of the libraries it links.
    set(allowed ${folder})
    set(pending quorvi_${folder})
    set(seen "")
    while(pending)
      list(POP_FRONT pending target)
      if(target IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${target})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(deps ${target} INTERFACE_LINK_LIBRARIES)
      else()
        get_target_property(deps ${target} LINK_LIBRARIES)
      endif()
      if(NOT deps)
        continue()
      endif()
      foreach(dep IN LISTS deps)
        if(dep MATCHES "^quorvi_(.+)$" AND TARGET ${dep})
          list(APPEND allowed ${CMAKE_MATCH_1})
          list(APPEND pending ${dep})
        endif()
      endforeach()
    endwhile()
    file(GLOB sources "${PROJECT_SOURCE_DIR}/${folder}/*.cpp" "${PROJECT_SOURCE_DIR}/${folder}/*.h")
    foreach(source IN LISTS sources)
      file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line IN LISTS includes)
        set(wrong "")
        if(line MATCHES "\"\\.\\./")
          set(wrong "a relative path out of ${folder}/")
        elseif(line MATCHES "\"([A-Za-z_]+)/")
          set(used ${CMAKE_MATCH_1})
          if(used IN_LIST folders AND NOT used IN_LIST allowed)
            set(wrong "${used}/, which quorvi_${folder} does not link")
          endif()
        endif()
        if(wrong)
          file(RELATIVE_PATH name "${PROJECT_SOURCE_DIR}" "${source}")
          message(FATAL_ERROR "Layering: ${name} includes ${wrong}:\n  ${line}\n"
                              "A library includes only its own folder and the folders of the "
                              "libraries it links (see CONTRIBUTING.md).")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

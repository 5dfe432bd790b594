# Compiler flags, sanitizers and the helpers every folder uses to add its targets.

add_compile_options(-Wall -Wextra -Wpedantic)
if(WERROR)
  add_compile_options(-Werror)
endif()

if(FUZZ)
  # Every library with libFuzzer's coverage and the sanitizers; the targets link the fuzzer.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -g -O1)
  add_link_options(-fsanitize=address,undefined)
  set(THREAD_TESTS_ONLY ON)
  set(BUILD_TESTING OFF)
elseif(SANITIZE)
  add_compile_options(-fsanitize=${SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${SANITIZE})
  if(SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# Qt is needed only by the UI folders and their tests. The thread-sanitizer build keeps it for the
# UI tests that run real link and simulator threads; Qt's own code is not instrumented there.
# The fuzz build has no windows.
if(NOT FUZZ)
  find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport Test)
endif()

find_package(Threads REQUIRED)
if(BUILD_TESTING)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# The engine and platform folders: code without Qt (platform/ui aside) that every program and the
# simulator share. Their targets are also checked for narrowing conversions and shadowed names.
set(PROJECT_STRICT_FOLDERS platform protocol formats monitor/core tools/instrument-sim ftp-tool/engine
    ftp-tool/convert)

# Adds the engine's stricter warnings to the given targets.
function(project_strict_warnings)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE -Wconversion -Wshadow)
  endforeach()
endfunction()

# True in `out` when the calling folder lies in one of PROJECT_STRICT_FOLDERS.
function(project_in_strict_folder out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(result FALSE)
  foreach(dir ${PROJECT_STRICT_FOLDERS})
    if(rel STREQUAL dir OR rel MATCHES "^${dir}/")
      set(result TRUE)
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Adds a folder when it exists, so that parts of the tree can land one at a time.
function(project_add_optional_subdirectory dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# A static library of the project. Headers are included by their path from the repository root
# ("platform/text/gbk_codec.h"). A library in an engine or platform folder gets the stricter
# warnings.
function(project_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  project_in_strict_folder(strict)
  if(strict)
    project_strict_warnings(${name})
  endif()
endfunction()

# A GoogleTest program registered with CTest, one CTest test per test case.
#   THREADS   the test exercises threads and also runs in the ThreadSanitizer build
#   QT        the test needs Qt widgets (runs on the offscreen platform)
function(project_test name)
  cmake_parse_arguments(ARG "THREADS;QT" "" "SOURCES;LIBS" ${ARGN})
  if(THREAD_TESTS_ONLY AND NOT ARG_THREADS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
                        Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    PROJECT_SOURCE_DIR="${PROJECT_SOURCE_DIR}" PROJECT_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # One label per test (a list would be split into separate properties on the way through
  # gtest_discover_tests): "threads" tests also run under ThreadSanitizer, Qt ones included.
  set(label unit)
  if(ARG_THREADS)
    set(label threads)
  elseif(ARG_QT)
    set(label qt)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

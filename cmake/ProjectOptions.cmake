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

# Qt is needed only by the UI folders; the thread-sanitizer build leaves them out.
set(PROJECT_WITH_QT OFF)
if(NOT THREAD_TESTS_ONLY)
  find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport Test)
  set(PROJECT_WITH_QT ON)
endif()

find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)

# Adds a folder when it exists, so that parts of the tree can land one at a time.
function(project_add_optional_subdirectory dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# A static library of the project. Headers are included by their path from the repository root
# ("platform/text/gbk_codec.h").
function(project_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# A GoogleTest program registered with CTest, one CTest test per test case.
#   THREADS   the test exercises threads and also runs in the ThreadSanitizer build
#   QT        the test needs Qt widgets (runs on the offscreen platform); skipped without Qt
function(project_test name)
  cmake_parse_arguments(ARG "THREADS;QT" "" "SOURCES;LIBS" ${ARGN})
  if(THREAD_TESTS_ONLY AND NOT ARG_THREADS)
    return()
  endif()
  if(ARG_QT AND NOT PROJECT_WITH_QT)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
                        Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    PROJECT_SOURCE_DIR="${PROJECT_SOURCE_DIR}" PROJECT_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # One label per test (a list would be split into separate properties on the way through
  # gtest_discover_tests): "threads" tests also run under ThreadSanitizer.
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

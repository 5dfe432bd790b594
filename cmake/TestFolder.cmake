# Every "<name>_test.cpp" of a test folder becomes its own test program linked with the given
# libraries; a "<name>_thread_test.cpp" is labelled for the ThreadSanitizer run as well.
function(project_test_folder)
  cmake_parse_arguments(ARG "QT" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(flags)
    if(stem MATCHES "_thread_test$")
      list(APPEND flags THREADS)
    endif()
    if(ARG_QT)
      list(APPEND flags QT)
    endif()
    project_test(${stem} ${flags} SOURCES ${src} LIBS ${ARG_LIBS})
  endforeach()
endfunction()
# Runs the tests of Qt test program `name` once more with the environment variable `variable` set
# to `value`; the tests are named "<test>@<suffix>". The variable goes in a property of its own:
# test discovery flattens every property's value into one list, so a second variable in the
# ENVIRONMENT list would be lost.
function(project_test_again name suffix variable value)
  if(NOT TARGET ${name})
    return()
  endif()
  gtest_discover_tests(${name}
    TEST_SUFFIX "@${suffix}"
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS qt ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "${variable}=set:${value}"
    DISCOVERY_TIMEOUT 60)
endfunction()
# Runs the tests of Qt test program `name` once more with the windows scaled by `factor`
# (QT_SCALE_FACTOR), as on a screen set to that scale; the tests are named "<test>@<factor>".
function(project_test_at_scale name factor)
  project_test_again(${name} ${factor} QT_SCALE_FACTOR ${factor})
endfunction()
# Runs the tests of Qt test program `name` once more with the application's font `factor` times
# larger at scale 1 (TEST_FONT_SCALE, see tests/support/qt_test_app.h), as on a desktop set to
# larger text; the tests are named "<test>@font<factor>".
function(project_test_with_larger_font name factor)
  project_test_again(${name} font${factor} TEST_FONT_SCALE ${factor})
endfunction()

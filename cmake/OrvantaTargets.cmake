# Shared settings for the project's own targets: the warnings, as errors in
# the builds tools/dev makes (ORVANTA_WERROR), and, in the test
# configuration, the sanitizers.

if(ORVANTA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(orvanta_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(ORVANTA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A Qt-free or Qt test executable built from GoogleTest sources; every test
# case becomes its own CTest test.
function(orvanta_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  orvanta_target(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${target}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# Build conventions shared by every module.
#
#   tovan_warnings(target)        our code builds with warnings as errors
#   tovan_add_gtest(name SOURCES ... [LIBS ...] [SANITIZE] [ENVIRONMENT ...] [LABELS ...])
#   tovan_add_qtest(name SOURCES ... [LIBS ...] [SANITIZE] [ENVIRONMENT ...] [LABELS ...])
#
# A test marked SANITIZE is also part of the ASan+UBSan pass: configure with
# -DTOVAN_SANITIZE=ON, build the target `tovan_sanitize`, run `ctest -L sanitize`.

option(TOVAN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

if(TOVAN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(GTest REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network Test PrintSupport)
find_package(Qt6 QUIET OPTIONAL_COMPONENTS Pdf PdfWidgets)
set(CMAKE_AUTOMOC ON)

add_custom_target(tovan_sanitize)

function(tovan_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  # GCC's flow warnings misfire on the sanitizers' instrumentation (inside std::function and
  # std::regex); the plain build keeps them as errors.
  if(TOVAN_SANITIZE)
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

function(_tovan_add_test kind name)
  cmake_parse_arguments(T "SANITIZE" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  tovan_warnings(${name})
  set(labels ${kind} ${T_LABELS})
  set(env ${T_ENVIRONMENT})
  if(kind STREQUAL "gtest")
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
    list(APPEND env QT_QPA_PLATFORM=offscreen)
  endif()
  if(T_SANITIZE)
    list(APPEND labels sanitize)
    add_dependencies(tovan_sanitize ${name})
  endif()
  # Qt keeps caches alive until exit, so leaks are checked in the core tests; there only the
  # system libraries' caches are suppressed.
  if(TOVAN_SANITIZE AND NOT kind STREQUAL "gtest")
    list(APPEND env ASAN_OPTIONS=detect_leaks=0)
  elseif(TOVAN_SANITIZE)
    list(APPEND env LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
endfunction()

function(tovan_add_gtest name)
  _tovan_add_test(gtest ${name} ${ARGN})
endfunction()

function(tovan_add_qtest name)
  _tovan_add_test(qtest ${name} ${ARGN})
endfunction()

# Build conventions shared by every module.
#
#   tovan_warnings(target)        our code builds with warnings as errors and with a shared
#                                 precompiled header (see tovan_precompile_headers below)
#   tovan_add_gtest(name SOURCES ... [LIBS ...] [SANITIZE] [ENVIRONMENT ...] [LABELS ...])
#   tovan_add_qtest(name SOURCES ... [LIBS ...] [SANITIZE] [ENVIRONMENT ...] [LABELS ...])
#
# A test marked SANITIZE is also part of the ASan+UBSan pass: configure with
# -DTOVAN_SANITIZE=ON, build the target `tovan_sanitize`, run `ctest -L sanitize`.

option(TOVAN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Units that use a precompiled header are cached only when ccache may ignore the header's
  # macros, dates and fresh file times; it hashes the header's content instead.
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

if(TOVAN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The sanitizer pass is run, not stepped through: -O1 is the level the sanitizers are commonly
  # run at, and line tables (inlined frames included) are all their reports need. Together they
  # halve the cost of compiling this pass.
  add_compile_options(-O1 -g1)
endif()

find_package(GTest REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network Test PrintSupport)
find_package(Qt6 QUIET OPTIONAL_COMPONENTS Pdf PdfWidgets)
set(CMAKE_AUTOMOC ON)

add_custom_target(tovan_sanitize)

function(_tovan_compile_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  # GCC's flow warnings misfire on the sanitizers' instrumentation (inside std::function and
  # std::regex); the plain build keeps them as errors.
  if(TOVAN_SANITIZE)
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
  # A precompiled header serves only units compiled for the same code model: programs are
  # position-independent code too (as Qt already demands of its own), like the libraries.
  # When ccache preprocesses a unit, it then hashes the precompiled header rather than the text
  # of every header in it.
  target_compile_options(${target} PRIVATE -fPIC -fpch-preprocess)
endfunction()

function(tovan_warnings target)
  _tovan_compile_options(${target})
  set_property(GLOBAL APPEND PROPERTY TOVAN_TARGETS ${target})
endfunction()

# Precompiled headers. Parsing the standard library, Qt and test framework headers is much of the
# cost of a unit, so they are compiled once per build folder into a few shared headers, and every
# target reuses the one that matches what it links (a core library never sees widget headers):
#
#   plain    the standard library                      e.g. tovan_request, tovan_counterpart
#   core     plain + Qt Core                           tovan_platform, tovan_session_core
#   widgets  core + Qt Gui and Widgets                 tovan_session, tovan_grid
#   + gtest  GoogleTest, for its tests on any of the three
#   + qtest  Qt Test, for window tests that link Qt Network (Qt Test's header reads which Qt
#            modules a test links, so only tests linking the same ones can share it)
#
# Only headers that most units of a kind include belong here: a unit pays for loading the whole
# header, and loading nlohmann/json costs the two thirds of our units that do not use it more
# than parsing it saves the others.
#
# Targets join through tovan_warnings(); the headers are assigned once every folder has added
# its targets and links, at the end of the top folder.
set(_tovan_pch_plain
  <algorithm> <array> <cstdint> <functional> <map> <memory> <optional> <string> <string_view>
  <utility> <vector>)
set(_tovan_pch_core
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QObject> <QPointer>
  <QSaveFile> <QString> <QStringList> <QTimer> <QUrl>)
set(_tovan_pch_widgets
  <QApplication> <QDialog> <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QMouseEvent>
  <QPainter> <QPixmap> <QPlainTextEdit> <QPushButton> <QScreen> <QToolButton> <QWidget>)
set(_tovan_pch_gtest <gtest/gtest.h>)
set(_tovan_pch_qtest <QTest> <QSignalSpy> <QTemporaryDir>)

# Every target whose usage requirements reach `target`, Qt's and GoogleTest's included.
function(_tovan_usage_closure out target)
  set(seen "")
  get_target_property(queue ${target} LINK_LIBRARIES)
  while(queue)
    list(POP_FRONT queue item)
    # Items that carry no usage requirements: link-only ones and other folders' markers.
    if(item MATCHES "^\\$<|^::@" OR NOT TARGET ${item})
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND queue ${next})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Options a kind needs beyond its links, the same on the shared header and on its users.
function(_tovan_pch_options target kind)
  if(kind MATCHES "qtest")
    # Qt Test defines its test's own build and source folders for finding test data, which no
    # test here does; with them every test folder would need a header of its own.
    target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
  endif()
endfunction()

# The shared header of one kind ("core", "widgets_qtest", ...), made on first use.
function(_tovan_pch_target kind)
  set(name tovan_pch_${kind})
  if(TARGET ${name})
    return()
  endif()
  string(REPLACE "_" ";" parts ${kind})
  list(GET parts 0 level)
  set(headers ${_tovan_pch_plain})
  set(libs "")
  if(level STREQUAL "core" OR level STREQUAL "widgets")
    list(APPEND headers ${_tovan_pch_core})
    list(APPEND libs Qt6::Core)
  endif()
  if(level STREQUAL "widgets")
    list(APPEND headers ${_tovan_pch_widgets})
    list(APPEND libs Qt6::Widgets)
  endif()
  if("gtest" IN_LIST parts)
    list(APPEND headers ${_tovan_pch_gtest})
    list(APPEND libs GTest::gtest)
  endif()
  if("qtest" IN_LIST parts)
    list(APPEND headers ${_tovan_pch_qtest})
    list(APPEND libs Qt6::Test Qt6::Network)
  endif()
  set(source ${CMAKE_BINARY_DIR}/tovan_pch.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// The shared precompiled headers are built with this unit.\n")
  endif()
  add_library(${name} OBJECT ${source})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${libs})
  target_precompile_headers(${name} PRIVATE ${headers})
  _tovan_compile_options(${name})
  _tovan_pch_options(${name} ${kind})
endfunction()

# Whether AUTOMOC's unit of `target` has moc output in it: it holds that of the target's headers
# (those listed and those beside its sources) that declare Qt objects, and is empty otherwise.
function(_tovan_mocs_headers out target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
    cmake_path(REPLACE_EXTENSION source LAST_ONLY .h OUTPUT_VARIABLE header)
    if(EXISTS ${header})
      file(STRINGS ${header} declarations REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
      if(declarations)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(tovan_precompile_headers)
  get_property(targets GLOBAL PROPERTY TOVAN_TARGETS)
  foreach(target ${targets})
    _tovan_usage_closure(linked ${target})
    if(Qt6::Widgets IN_LIST linked)
      set(kind widgets)
    elseif(Qt6::Core IN_LIST linked)
      set(kind core)
    else()
      set(kind plain)
      # Nothing to moc without Qt.
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
    if(GTest::gtest IN_LIST linked)
      string(APPEND kind _gtest)
    elseif(kind STREQUAL "widgets" AND Qt6::Test IN_LIST linked AND Qt6::Network IN_LIST linked)
      string(APPEND kind _qtest)
    endif()
    _tovan_pch_target(${kind})
    _tovan_pch_options(${target} ${kind})
    target_precompile_headers(${target} REUSE_FROM tovan_pch_${kind})
    # An empty moc unit would only pay for loading the header.
    get_target_property(automoc ${target} AUTOMOC)
    _tovan_mocs_headers(has_mocs ${target})
    if(automoc AND NOT has_mocs)
      get_target_property(binary_folder ${target} BINARY_DIR)
      set_source_files_properties(${binary_folder}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL tovan_precompile_headers)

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
  # Tests that print through CUPS count and find jobs on the shared PDF queues: one at a time.
  if("cups" IN_LIST labels)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK cups_pdf_output)
  endif()
endfunction()

function(tovan_add_gtest name)
  _tovan_add_test(gtest ${name} ${ARGN})
endfunction()

function(tovan_add_qtest name)
  _tovan_add_test(qtest ${name} ${ARGN})
endfunction()

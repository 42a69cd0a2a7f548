# zfmod.dll for 64-bit and 32-bit Windows hosts, cross-built from the same request core with
# mingw-w64 (zfmod/windows) into <build>/zfmod-windows/<arch>/bin, beside the host of the Wine
# test. Skipped, with a note, when a cross compiler is not installed.
include(ExternalProject)

set(ZFMOD_WINDOWS_ARCHS "")
set(launcher "")
if(CCACHE_PROGRAM)
  set(launcher -DCMAKE_C_COMPILER_LAUNCHER=${CCACHE_PROGRAM} -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
endif()
foreach(arch x86_64 i686)
  find_program(ZFMOD_MINGW_${arch} ${arch}-w64-mingw32-g++-win32)
  if(NOT ZFMOD_MINGW_${arch})
    message(STATUS "zfmod.dll for ${arch} is not built: ${arch}-w64-mingw32-g++-win32 is missing")
    continue()
  endif()
  list(APPEND ZFMOD_WINDOWS_ARCHS ${arch})
  ExternalProject_Add(zfmod_windows_${arch}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/zfmod/windows
    BINARY_DIR ${CMAKE_BINARY_DIR}/zfmod-windows/${arch}
    CMAKE_ARGS -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZFMOD_ARCH=${arch}
               -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/zfmod/windows/mingw-w64.cmake
               ${launcher}
    # Two jobs each: the two Windows builds run beside the main one.
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> -j2
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
endforeach()
# The Wine test (tests/zfmod) runs against the kinds built here.
set_property(GLOBAL PROPERTY ZFMOD_WINDOWS_ARCHS ${ZFMOD_WINDOWS_ARCHS})

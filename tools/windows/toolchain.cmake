# Cross-builds for Windows x86-64 with Debian's MinGW-w64, the variant with
# POSIX threads (std::thread and std::mutex need it with GCC 12).
#
# QUILLMARSH_WINDOWS_PREFIX names the folder the game's dependencies were
# built into (tools/windows/build.sh); headers, libraries and CMake packages
# are looked for there and in MinGW's own root only, never in the host's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT QUILLMARSH_WINDOWS_PREFIX AND DEFINED ENV{QUILLMARSH_WINDOWS_PREFIX})
  set(QUILLMARSH_WINDOWS_PREFIX $ENV{QUILLMARSH_WINDOWS_PREFIX})
endif()
# CMake's compiler checks run in projects of their own, which see only the
# variables listed here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLMARSH_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${QUILLMARSH_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config (FFmpeg) reads the prefix's .pc files and none of the host's.
if(QUILLMARSH_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${QUILLMARSH_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# The programs as 64-bit ARM Linux executables, statically linked so that
# qemu-aarch64-static runs them on an x86 host without an ARM system. There
# long double has 113 bits, so the histograms' 64-bit-significand arithmetic
# takes its software route (SoftExt); the tests compare these programs'
# files with the x86 programs', byte for byte.
#
# The compiler is clang for the target aarch64-linux-gnu, with Debian's ARM64
# C and C++ libraries (libstdc++-12-dev-arm64-cross) and linker
# (binutils-aarch64-linux-gnu): Debian's GCC cross compiler for ARM64 cannot
# be installed beside g++-multilib, which the 32-bit builds need. On an ARM64
# machine itself, build as on any Linux, with its own g++ or clang.
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/linux-aarch64.cmake \
#         -DCMAKE_BUILD_TYPE=Release -DPARHISTOS_TESTS=OFF
#   cmake --build build-arm64 --target parhistos50 parhistos40
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

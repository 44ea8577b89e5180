# The programs built by clang for this x86-64 Linux host, as a second
# compiler's check of the same sources: the tests compare its plot files
# with the golden files, byte for byte.
#
#   cmake -S . -B build-clang -DCMAKE_TOOLCHAIN_FILE=cmake/linux-clang.cmake \
#         -DCMAKE_BUILD_TYPE=Release -DPARHISTOS_TESTS=OFF
#   cmake --build build-clang --target parhistos50 parhistos40
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)

# Cross-compiles for Linux aarch64 (Debian 12 arm64) with Debian's crossbuild-essential-arm64 and
# the :arm64 multiarch development packages. Programs of the target run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(tevr_triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${tevr_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${tevr_triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${tevr_triplet})

# Multiarch keeps the target's libraries and headers in the system's own folders.
set(CMAKE_FIND_ROOT_PATH / /usr/${tevr_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${tevr_triplet}/pkgconfig:/usr/share/pkgconfig)

# JUCE's CMake files live in the build machine's library folder, which the aarch64 search skips;
# the modules are sources, and its juceaide is a build-machine tool, as it should be.
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "")

# Build steps that run target programs (JUCE's LV2 helper, the preset writer) run them here.
# -L / is Debian's multiarch root: the cross toolchain's own loader with the multiarch libc hangs.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64 -L /)

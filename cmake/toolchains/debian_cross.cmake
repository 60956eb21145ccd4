# Cross-building for another Debian architecture with Debian's cross compilers
# (g++-<triplet>), the target's C library in /usr/<triplet>, and the programs run through
# qemu-user. Included by the toolchain files of this folder, which set CALLSTATS_CROSS_TRIPLET,
# CALLSTATS_CROSS_PROCESSOR, CALLSTATS_CROSS_QEMU, CALLSTATS_CROSS_LOADER (the target's dynamic
# loader) and CALLSTATS_DEB_HOST_ARCH first.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CALLSTATS_CROSS_PROCESSOR})

set(CMAKE_C_COMPILER ${CALLSTATS_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CALLSTATS_CROSS_TRIPLET}-g++)
set(CMAKE_STRIP ${CALLSTATS_CROSS_TRIPLET}-strip)
set(CALLSTATS_CROSS_SYSROOT /usr/${CALLSTATS_CROSS_TRIPLET})

# Libraries and headers of the target only; programs (python3, dpkg tools) of the build host.
set(CMAKE_FIND_ROOT_PATH ${CALLSTATS_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest and test discovery run the target's programs through the emulator, started by the
# sysroot's dynamic loader with the sysroot's libraries. (qemu's -L would do the same, but it
# also puts the sysroot in front of every absolute path the program opens, "/" included.)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CALLSTATS_CROSS_QEMU} ${CALLSTATS_CROSS_SYSROOT}/lib/${CALLSTATS_CROSS_LOADER}
    --library-path ${CALLSTATS_CROSS_SYSROOT}/lib)

# Passed on to the project: the Debian architecture of the package and of dpkg-buildflags.
set(CALLSTATS_DEB_HOST_ARCH ${CALLSTATS_DEB_HOST_ARCH} CACHE STRING
    "The Debian architecture the build is for (empty: the build machine's)")

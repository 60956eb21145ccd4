# 32-bit Arm with hardware floating point, armhf in Debian (ARMv7 and later; Raspberry Pi OS
# 32-bit on a Pi 2 or later): g++-arm-linux-gnueabihf, run under qemu-arm.
set(CALLSTATS_CROSS_TRIPLET arm-linux-gnueabihf)
set(CALLSTATS_CROSS_PROCESSOR arm)
set(CALLSTATS_CROSS_QEMU qemu-arm)
set(CALLSTATS_CROSS_LOADER ld-linux-armhf.so.3)
set(CALLSTATS_DEB_HOST_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)

# 64-bit Arm, arm64 in Debian (Raspberry Pi OS 64-bit): g++-aarch64-linux-gnu, run under
# qemu-aarch64.
set(CALLSTATS_CROSS_TRIPLET aarch64-linux-gnu)
set(CALLSTATS_CROSS_PROCESSOR aarch64)
set(CALLSTATS_CROSS_QEMU qemu-aarch64)
set(CALLSTATS_CROSS_LOADER ld-linux-aarch64.so.1)
set(CALLSTATS_DEB_HOST_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)

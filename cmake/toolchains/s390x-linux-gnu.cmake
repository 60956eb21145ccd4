# IBM Z, s390x in Debian, big-endian: g++-s390x-linux-gnu, run under qemu-s390x.
set(CALLSTATS_CROSS_TRIPLET s390x-linux-gnu)
set(CALLSTATS_CROSS_PROCESSOR s390x)
set(CALLSTATS_CROSS_QEMU qemu-s390x)
set(CALLSTATS_CROSS_LOADER ld64.so.1)
set(CALLSTATS_DEB_HOST_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)

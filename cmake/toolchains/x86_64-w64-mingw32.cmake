# Windows x64 with Debian's MinGW-w64 cross compilers (g++-mingw-w64-x86-64-posix: the -posix
# flavour, whose C++ runtime has std::thread and friends over winpthreads), the programs run
# under Wine (wine64). Both programs carry libgcc, libstdc++ and winpthread in themselves, so an
# .exe needs no DLL beyond those Windows has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CALLSTATS_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CALLSTATS_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CALLSTATS_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${CALLSTATS_MINGW_TRIPLET}-windres)
set(CMAKE_STRIP ${CALLSTATS_MINGW_TRIPLET}-strip)

# Libraries and headers of the target only; programs (python3, wine) of the build host.
set(CMAKE_FIND_ROOT_PATH /usr/${CALLSTATS_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every executable (the test programs too) with the runtime linked in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# CTest and test discovery run the .exe files through Wine, with its own messages off. The
# prefix is the caller's WINEPREFIX (CI makes a fresh one for each run).
find_program(CALLSTATS_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(CALLSTATS_WINE64 NAMES wine64)
if(NOT CALLSTATS_WINE64)
  set(CALLSTATS_WINE64 /usr/lib/wine/wine64)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEDEBUG=-all ${CALLSTATS_WINE64})

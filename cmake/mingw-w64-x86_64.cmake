# Cross-building for 64-bit Windows on Debian with MinGW-w64 (the POSIX
# thread model, for std::thread). Programs built here run on the build
# machine under Wine, so CTest runs the tests through it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOKS_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOKS_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOKS_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TOKS_MINGW_TRIPLET}-windres)

# Libraries for Windows come from the MinGW-w64 sysroot and the folder of
# cross-built dependencies, TOKS_WINDOWS_DEPS, never from the build
# machine's own; programs (moc, rcc) from the build machine.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOKS_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${TOKS_MINGW_TRIPLET} ${TOKS_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own runtime goes into each program, so a program needs no
# DLL of the compiler beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

find_program(TOKS_WINE NAMES wine wine64)
if(TOKS_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TOKS_WINE})
endif()

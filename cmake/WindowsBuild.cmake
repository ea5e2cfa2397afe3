# The Windows build: the same core, ui and platform layers as on Linux, the Win32
# backend in place of the Qt one, and the simulated-desktop unit tests run under Wine.
enable_language(RC)
include(packaging/windows/IconFile.cmake)
add_subdirectory(platform)
add_subdirectory(core)
add_subdirectory(ui)
add_subdirectory(app)
include(packaging/windows/Packages.cmake)
option(QUORVEL_WINE_BENCH "Build the benchmarks of the Windows program (bench/wine/run.sh)" OFF)
if(QUORVEL_WINE_BENCH)
    add_subdirectory(bench/wine)
endif()

if(BUILD_TESTING)
    enable_testing()
    # Debian ships GoogleTest as sources only for other targets than the host.
    set(QUORVEL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the Windows build")
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${QUORVEL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    add_subdirectory(tests/win32)
endif()

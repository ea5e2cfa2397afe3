# The program's icon file, made at build time from the XPM by a small tool built for
# (and run on) the build machine.
find_program(QUORVEL_HOST_CXX NAMES c++ g++ REQUIRED)
set(QUORVEL_ICON_DIR ${CMAKE_BINARY_DIR}/resources)
set(QUORVEL_ICON_TOOL ${CMAKE_BINARY_DIR}/host/make_ico)
set(QUORVEL_ICON_TOOL_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/make_ico.cpp ${PROJECT_SOURCE_DIR}/platform/win32/Xpm.cpp
    ${PROJECT_SOURCE_DIR}/platform/Stretch.cpp ${PROJECT_SOURCE_DIR}/platform/Pixels.cpp)
add_custom_command(OUTPUT ${QUORVEL_ICON_TOOL}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
    COMMAND ${QUORVEL_HOST_CXX} -std=c++20 -O1 -Wall -Wextra -I${PROJECT_SOURCE_DIR}
            -o ${QUORVEL_ICON_TOOL} ${QUORVEL_ICON_TOOL_SOURCES}
    DEPENDS ${QUORVEL_ICON_TOOL_SOURCES} ${PROJECT_SOURCE_DIR}/resources/quorvel_icon.xpm
    COMMENT "Building the icon tool for the build machine")
add_custom_command(OUTPUT ${QUORVEL_ICON_DIR}/quorvel.ico
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORVEL_ICON_DIR}
    COMMAND ${QUORVEL_ICON_TOOL} ${QUORVEL_ICON_DIR}/quorvel.ico
    DEPENDS ${QUORVEL_ICON_TOOL}
    COMMENT "Making quorvel.ico from the program icon")
add_custom_target(quorvel_icon_file DEPENDS ${QUORVEL_ICON_DIR}/quorvel.ico)

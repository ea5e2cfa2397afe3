# The Windows installer (NSIS) and a ZIP of the program with its help, for people who do
# not install: `cmake --build build/windows --target windows_packages`.
find_program(QUORVEL_MAKENSIS makensis)
set(QUORVEL_SETUP ${CMAKE_BINARY_DIR}/quorvel-${PROJECT_VERSION}-setup.exe)
set(QUORVEL_ZIP ${CMAKE_BINARY_DIR}/quorvel-${PROJECT_VERSION}-windows.zip)
set(QUORVEL_ZIP_DIR ${CMAKE_BINARY_DIR}/zip/quorvel-${PROJECT_VERSION})
if(QUORVEL_MAKENSIS)
    add_custom_command(OUTPUT ${QUORVEL_SETUP}
        COMMAND ${QUORVEL_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DEXE=$<TARGET_FILE:quorvel>
                -DHELP=${PROJECT_SOURCE_DIR}/resources/Quorvel.hlp -DOUTFILE=${QUORVEL_SETUP}
                -DVERSION=${PROJECT_VERSION} ${CMAKE_CURRENT_LIST_DIR}/quorvel.nsi
        DEPENDS quorvel ${CMAKE_CURRENT_LIST_DIR}/quorvel.nsi
                ${PROJECT_SOURCE_DIR}/resources/Quorvel.hlp
        COMMENT "Making the installer")
endif()
add_custom_command(OUTPUT ${QUORVEL_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORVEL_ZIP_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:quorvel> ${QUORVEL_ZIP_DIR}/quorvel.exe
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/resources/Quorvel.hlp
            ${QUORVEL_ZIP_DIR}/Quorvel.hlp
    COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
            ${CMAKE_COMMAND} -E tar cf ${QUORVEL_ZIP} --format=zip quorvel-${PROJECT_VERSION}
    DEPENDS quorvel ${PROJECT_SOURCE_DIR}/resources/Quorvel.hlp
    COMMENT "Making the ZIP")
add_custom_target(windows_packages ALL DEPENDS ${QUORVEL_ZIP} $<$<BOOL:${QUORVEL_MAKENSIS}>:${QUORVEL_SETUP}>)

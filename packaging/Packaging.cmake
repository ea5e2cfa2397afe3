# What `cmake --install` puts on a machine, and the Debian package CPack makes of it:
# the program, its help file, and what a desktop needs to offer it (menu entry, icons,
# software-centre metadata, manual page). Every path comes from GNUInstallDirs, so the
# same rules serve /usr/local by hand and /usr in the package.

include(GNUInstallDirs)

set(QUORVEL_APPSTREAM_ID io.github.quorvel.quorvel)
set(QUORVEL_ICON_SIZES 16 32 48 64 128)

# umask decides otherwise, and a group-writable directory in a package is a packaging bug.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(TARGET quorvel)
    install(TARGETS quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # The Wayland screen's module, a private library of the program's, where the program
    # looks for it (platform/qt/CMakeLists.txt says where that is).
    get_target_property(_quorvel_module_dir quorvel_wayland_module QUORVEL_INSTALL_DIR)
    install(TARGETS quorvel_wayland_module LIBRARY DESTINATION ${_quorvel_module_dir})
    # The help viewer finds this from the program's own directory through the relative
    # path from BINDIR to DATADIR/quorvel that the top-level CMakeLists.txt computes.
    install(FILES ${PROJECT_SOURCE_DIR}/resources/Quorvel.hlp
            DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvel)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/quorvel.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/${QUORVEL_APPSTREAM_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

    # Icons come from the very XPM the program shows, so the menu and the window agree.
    find_package(Qt6 REQUIRED COMPONENTS Gui)
    add_executable(quorvel_render_icons ${CMAKE_CURRENT_LIST_DIR}/render_icons.cpp)
    target_include_directories(quorvel_render_icons PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(quorvel_render_icons PRIVATE Qt6::Gui quorvel_warnings)
    set_property(TARGET quorvel_render_icons PROPERTY RUNTIME_OUTPUT_DIRECTORY
                 ${PROJECT_BINARY_DIR}/packaging)
    # A build helper, not part of the product: under the sanitizers Qt's leaks at exit
    # would fail the build rather than tell anything about the magnifier.
    set_property(TARGET quorvel_render_icons PROPERTY COMPILE_OPTIONS "")
    set_property(TARGET quorvel_render_icons PROPERTY LINK_OPTIONS "")

    set(_quorvel_icon_root ${PROJECT_BINARY_DIR}/packaging/icons)
    set(_quorvel_icons)
    foreach(size IN LISTS QUORVEL_ICON_SIZES)
        list(APPEND _quorvel_icons ${_quorvel_icon_root}/${size}x${size}/apps/quorvel.png)
        install(FILES ${_quorvel_icon_root}/${size}x${size}/apps/quorvel.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_command(OUTPUT ${_quorvel_icons}
        COMMAND quorvel_render_icons ${_quorvel_icon_root} ${QUORVEL_ICON_SIZES}
        DEPENDS quorvel_render_icons ${PROJECT_SOURCE_DIR}/resources/quorvel_icon.xpm
        COMMENT "Rendering the hicolor icons" VERBATIM)
    add_custom_target(quorvel_icons ALL DEPENDS ${_quorvel_icons})

    # Debian wants manual pages compressed, and without a time stamp (-n) so that the same
    # source always gives the same package.
    find_program(QUORVEL_GZIP gzip)
    set(_quorvel_man ${CMAKE_CURRENT_LIST_DIR}/quorvel.1)
    if(QUORVEL_GZIP)
        set(_quorvel_man_out ${PROJECT_BINARY_DIR}/packaging/quorvel.1)
        add_custom_command(OUTPUT ${_quorvel_man_out}.gz
            COMMAND ${CMAKE_COMMAND} -E copy ${_quorvel_man} ${_quorvel_man_out}
            COMMAND ${QUORVEL_GZIP} -9nf ${_quorvel_man_out}
            DEPENDS ${_quorvel_man} VERBATIM)
        add_custom_target(quorvel_manpage ALL DEPENDS ${_quorvel_man_out}.gz)
        set(_quorvel_man ${_quorvel_man_out}.gz)
    endif()
    install(FILES ${_quorvel_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorvel developers")
set(CPACK_PACKAGE_CONTACT "Quorvel developers <quorvel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen magnifier with a movable lens window")
# Debian shows the long description as it stands, so it is wrapped here by hand.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A small pink lens window is dragged across the screen by its caption bar.\n"
    "The main window shows, at exactly twice its size, the block of screen that\n"
    "begins just beyond the lens window's outer lower-right corner. The screen is\n"
    "read again only when the lens has moved or the main window has changed\n"
    "size. The magnified picture can be copied to the clipboard.\n"
    "\n"
    "The user interface is in Japanese. Quorvel needs an X11 session, or a\n"
    "Wayland desktop with the desktop portal and PipeWire, which share the\n"
    "screen with it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; these two are data the program loads at run time
# that no linker can see: the Japanese font its windows ask for and Qt's Japanese
# translations of its standard dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n")
# On a Wayland desktop the screen comes through the desktop portal and PipeWire; an
# X11 session needs neither, so they are recommended, not required. The portal's
# backend is the desktop's own (GNOME's, KDE's or the wlroots one).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-desktop-portal, pipewire")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS
    "xdg-desktop-portal-gnome | xdg-desktop-portal-kde | xdg-desktop-portal-wlr")

include(CPack)

if(BUILD_TESTING)
    set(_quorvel_package_tools dpkg-deb dpkg-shlibdeps file desktop-file-validate appstreamcli
        Xvfb openbox xdotool timeout sway)
    set(_quorvel_missing)
    foreach(tool IN LISTS _quorvel_package_tools)
        string(MAKE_C_IDENTIFIER "QUORVEL_TOOL_${tool}" var)
        find_program(${var} ${tool})
        if(NOT ${var})
            list(APPEND _quorvel_missing ${tool})
        endif()
    endforeach()
    if(NOT TARGET quorvel)
        message(STATUS "Package test left out: there is no quorvel program to pack")
    elseif(_quorvel_missing)
        list(JOIN _quorvel_missing ", " _quorvel_missing)
        message(STATUS "Package test left out, missing: ${_quorvel_missing} "
                       "(scripts/deps.sh test installs them)")
    else()
        add_test(NAME package_deb
                 COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/package_test.sh
                         ${PROJECT_BINARY_DIR} ${CMAKE_CPACK_COMMAND})
        set_tests_properties(package_deb PROPERTIES LABELS package TIMEOUT 600)
        add_test(NAME install_layout
                 COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/install_layout_test.sh
                         ${PROJECT_SOURCE_DIR} ${CMAKE_COMMAND} ${CMAKE_GENERATOR})
        set_tests_properties(install_layout PROPERTIES LABELS package TIMEOUT 900)
    endif()
endif()

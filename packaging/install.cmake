# Installing Tarvolent like a desktop program: the program, its help book and the sample
# database in the standard places, the menu entry, the icons and the metainfo; and the Debian
# package built from that installation.
include(GNUInstallDirs)

set(TARVOLENT_APP_ID org.tarvolent.Tarvolent)
set(TARVOLENT_SCREENSHOT_URL "https://tarvolent.org/screenshots/main.png" CACHE STRING
  "Where the metainfo's screenshot (packaging/screenshots/main.png) is published")
set(TARVOLENT_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TARVOLENT_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvolent)

# The installed program finds its help book relative to itself, so that a copy installed into
# any prefix (a staging folder included) finds its own.
file(RELATIVE_PATH TARVOLENT_INSTALLED_DATA_DIR ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_DATADIR}/tarvolent)
target_compile_definitions(tarvolent_gui PRIVATE
  TARVOLENT_INSTALLED_DATA_DIR="${TARVOLENT_INSTALLED_DATA_DIR}")

# The icon theme's sizes, rendered from the one drawing.
find_program(TARVOLENT_RSVG_CONVERT rsvg-convert REQUIRED)
set(TARVOLENT_ICON_SVG ${TARVOLENT_PACKAGING_DIR}/tarvolent.svg)
set(TARVOLENT_ICONS)
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${TARVOLENT_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps
    COMMAND ${TARVOLENT_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${TARVOLENT_ICON_SVG}
    DEPENDS ${TARVOLENT_ICON_SVG}
    COMMENT "Rendering the ${size} px icon")
  list(APPEND TARVOLENT_ICONS ${png})
endforeach()
add_custom_target(tarvolent_icons ALL DEPENDS ${TARVOLENT_ICONS})

configure_file(${TARVOLENT_PACKAGING_DIR}/${TARVOLENT_APP_ID}.metainfo.xml
  ${CMAKE_BINARY_DIR}/${TARVOLENT_APP_ID}.metainfo.xml @ONLY)

install(TARGETS tarvolent RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/src/VONK.HLP DESTINATION ${TARVOLENT_DATA_DESTINATION})
if(TARGET tarvolent_sample)
  install(FILES ${CMAKE_BINARY_DIR}/src/sample.db DESTINATION ${TARVOLENT_DATA_DESTINATION})
endif()
install(FILES ${TARVOLENT_PACKAGING_DIR}/${TARVOLENT_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/${TARVOLENT_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${TARVOLENT_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${TARVOLENT_APP_ID}.svg)

# The Debian package: `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvolent)
set(CPACK_PACKAGE_VENDOR "Tarvolent developers")
set(CPACK_PACKAGE_CONTACT "Tarvolent developers <developers@tarvolent.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop SQL front end for SQLite, PostgreSQL and ODBC")
set(CPACK_PACKAGE_DESCRIPTION
  "Connect to an SQLite file, a PostgreSQL server or any ODBC data source, browse the tables\nand their columns, type SQL, run it and read the results as a list, as text or as a file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
# The libraries the program links decide the dependencies; the ODBC drivers and the desktop's
# file opener only widen what the program can do.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsqliteodbc, odbc-postgresql, xdg-utils")
include(CPack)

# The checks of the installed files.
find_program(TARVOLENT_DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(TARVOLENT_APPSTREAMCLI appstreamcli)
if(TARVOLENT_DESKTOP_FILE_VALIDATE)
  add_test(NAME desktop_entry_valid COMMAND ${TARVOLENT_DESKTOP_FILE_VALIDATE}
    ${TARVOLENT_PACKAGING_DIR}/${TARVOLENT_APP_ID}.desktop)
  set_tests_properties(desktop_entry_valid PROPERTIES LABELS install)
endif()
if(TARVOLENT_APPSTREAMCLI)
  add_test(NAME metainfo_valid COMMAND ${TARVOLENT_APPSTREAMCLI} validate --no-net
    ${CMAKE_BINARY_DIR}/${TARVOLENT_APP_ID}.metainfo.xml)
  set_tests_properties(metainfo_valid PROPERTIES LABELS install)
endif()
add_test(NAME installed_copy COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-installed-copy.sh ${CMAKE_BINARY_DIR})
set_tests_properties(installed_copy PROPERTIES LABELS install TIMEOUT 300)

# Installing Tarvolent like a desktop program: the program, its help book and the sample
# database in the standard places, the menu entry, the icons and the metainfo; and the Debian
# package built from that installation.
include(GNUInstallDirs)

set(TARVOLENT_APP_ID org.tarvolent.Tarvolent)
set(TARVOLENT_HOMEPAGE "https://github.com/tarvolent/tarvolent" CACHE STRING
  "The project's page: the metainfo's homepage, the package's Homepage and Source")
# Software centres show a screenshot from a web address only; this is the address of the very
# picture the package ships, packaging/screenshots/main.png, in the project's repository.
set(TARVOLENT_SCREENSHOT_URL
  "https://raw.githubusercontent.com/tarvolent/tarvolent/main/packaging/screenshots/main.png"
  CACHE STRING "Where the metainfo's screenshot (packaging/screenshots/main.png) is published")
set(TARVOLENT_CONTACT "Tarvolent developers <developers@tarvolent.org>")
set(TARVOLENT_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TARVOLENT_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvolent)
set(TARVOLENT_DOC_DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarvolent)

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
configure_file(${TARVOLENT_PACKAGING_DIR}/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
configure_file(${TARVOLENT_PACKAGING_DIR}/tarvolent.1.in ${CMAKE_BINARY_DIR}/doc/tarvolent.1 @ONLY)

# The manual page and the changelog, compressed as Debian keeps them: at the highest level and
# without the time stamp, so that the same sources give the same bytes.
find_program(TARVOLENT_GZIP gzip REQUIRED)
set(TARVOLENT_MAN_PAGE ${CMAKE_BINARY_DIR}/doc/tarvolent.1.gz)
set(TARVOLENT_CHANGELOG ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${TARVOLENT_MAN_PAGE}
  COMMAND ${TARVOLENT_GZIP} -9nf -k ${CMAKE_BINARY_DIR}/doc/tarvolent.1
  DEPENDS ${CMAKE_BINARY_DIR}/doc/tarvolent.1
  COMMENT "Compressing the manual page")
configure_file(${TARVOLENT_PACKAGING_DIR}/changelog ${CMAKE_BINARY_DIR}/doc/changelog COPYONLY)
add_custom_command(OUTPUT ${TARVOLENT_CHANGELOG}
  COMMAND ${TARVOLENT_GZIP} -9nf -k ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog
  COMMENT "Compressing the changelog")
add_custom_target(tarvolent_docs ALL DEPENDS ${TARVOLENT_MAN_PAGE} ${TARVOLENT_CHANGELOG})

install(TARGETS tarvolent RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compiler's and linker's notes are no use to the program (Debian strips them too).
if(CMAKE_OBJCOPY)
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tarvolent\"
    COMMAND_ERROR_IS_FATAL ANY)")
endif()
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
# The connection file's type, which the menu entry claims.
install(FILES ${TARVOLENT_PACKAGING_DIR}/${TARVOLENT_APP_ID}.mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${TARVOLENT_APP_ID}.xml)
install(FILES ${TARVOLENT_PACKAGING_DIR}/screenshots/main.png
  DESTINATION ${TARVOLENT_DATA_DESTINATION}/screenshots)
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright ${TARVOLENT_CHANGELOG}
  DESTINATION ${TARVOLENT_DOC_DESTINATION})
install(FILES ${TARVOLENT_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TARVOLENT_PACKAGING_DIR}/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tarvolent)

# The Debian package: `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvolent)
set(CPACK_PACKAGE_VENDOR "Tarvolent developers")
set(CPACK_PACKAGE_CONTACT "${TARVOLENT_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop SQL front end for SQLite, PostgreSQL and ODBC")
# Lines of at most 80 columns, as Debian's policy asks.
set(CPACK_PACKAGE_DESCRIPTION [=[
Connect to an SQLite file, a PostgreSQL server or any ODBC data source, browse
the tables and their columns, type SQL, run it and read the results as a list,
as text or as a file. A history of the statements run is kept per data source;
connection files, table structure files, a table designer and SQL files run
statement by statement come with it.]=])
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TARVOLENT_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
# The libraries the program links decide the dependencies; the ODBC drivers and the desktop's
# file opener only widen what the program can do.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libpq is loaded when the first PostgreSQL connection opens, so the linked libraries do not
# name it; the pipeline mode the program uses came with libpq 14.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpq5 (>= 14)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsqliteodbc, odbc-postgresql, xdg-utils")
include(CPack)

# The checks of the installed files (a build without tests registers none).
if(NOT TARVOLENT_TESTS)
  return()
endif()
find_program(TARVOLENT_DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(TARVOLENT_APPSTREAMCLI appstreamcli)
if(TARVOLENT_DESKTOP_FILE_VALIDATE)
  add_test(NAME desktop_entry_valid COMMAND ${TARVOLENT_DESKTOP_FILE_VALIDATE}
    ${TARVOLENT_PACKAGING_DIR}/${TARVOLENT_APP_ID}.desktop)
  set_tests_properties(desktop_entry_valid PROPERTIES LABELS install)
endif()
if(TARVOLENT_APPSTREAMCLI)
  # A warning fails the validation; hints and notes do not.
  add_test(NAME metainfo_valid COMMAND ${TARVOLENT_APPSTREAMCLI} validate --no-net --pedantic
    ${CMAKE_BINARY_DIR}/${TARVOLENT_APP_ID}.metainfo.xml)
  set_tests_properties(metainfo_valid PROPERTIES LABELS install)
endif()
add_test(NAME installed_copy COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-installed-copy.sh ${CMAKE_BINARY_DIR})
set_tests_properties(installed_copy PROPERTIES LABELS install TIMEOUT 300)

# The window layer: wxWidgets 3.2 on GTK 3. Each folder's sources join by themselves.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS stc html adv core base)
include(${wxWidgets_USE_FILE})

file(GLOB GUI_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/app/*.cpp ${CMAKE_CURRENT_LIST_DIR}/frame/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/view/*.cpp ${CMAKE_CURRENT_LIST_DIR}/schema/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/*.cpp ${CMAKE_CURRENT_LIST_DIR}/resources/*.cpp)
list(REMOVE_ITEM GUI_SOURCES ${CMAKE_CURRENT_LIST_DIR}/app/main.cpp)
if(NOT GUI_SOURCES)
  return()
endif()
add_library(tarvolent_gui STATIC ${GUI_SOURCES})
target_include_directories(tarvolent_gui PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tarvolent_gui PUBLIC tarvolent_core ${wxWidgets_LIBRARIES})
# GLib, under the toolkit, names the program to the desktop.
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
target_link_libraries(tarvolent_gui PRIVATE PkgConfig::GLIB)
# Whatever builds on the window layer (the program, the window tests, the benchmark) compiles
# with the same wxWidgets flags.
target_include_directories(tarvolent_gui SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(tarvolent_gui PUBLIC ${wxWidgets_DEFINITIONS})
target_compile_options(tarvolent_gui PUBLIC ${wxWidgets_CXX_FLAGS})

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/app/main.cpp)
  add_executable(tarvolent ${CMAKE_CURRENT_LIST_DIR}/app/main.cpp)
  target_link_libraries(tarvolent PRIVATE tarvolent_gui)
endif()

# The help book VONK.HLP beside the program: a zip of the project, contents, index and topics.
set(TARVOLENT_HELP_DIR ${CMAKE_CURRENT_LIST_DIR}/../help)
file(GLOB TARVOLENT_HELP_SOURCES CONFIGURE_DEPENDS
  ${TARVOLENT_HELP_DIR}/*.hhp ${TARVOLENT_HELP_DIR}/*.hhc ${TARVOLENT_HELP_DIR}/*.hhk
  ${TARVOLENT_HELP_DIR}/*.html)
set(TARVOLENT_HELP_NAMES)
foreach(f ${TARVOLENT_HELP_SOURCES})
  get_filename_component(n ${f} NAME)
  list(APPEND TARVOLENT_HELP_NAMES ${n})
endforeach()
set(TARVOLENT_HELP_BOOK ${CMAKE_CURRENT_BINARY_DIR}/VONK.HLP)
add_custom_command(OUTPUT ${TARVOLENT_HELP_BOOK}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${TARVOLENT_HELP_BOOK}
  COMMAND ${CMAKE_COMMAND} -E chdir ${TARVOLENT_HELP_DIR}
          ${CMAKE_COMMAND} -E tar cf ${TARVOLENT_HELP_BOOK} --format=zip ${TARVOLENT_HELP_NAMES}
  DEPENDS ${TARVOLENT_HELP_SOURCES}
  COMMENT "Building the help book VONK.HLP")
add_custom_target(tarvolent_help ALL DEPENDS ${TARVOLENT_HELP_BOOK})

# The sample database beside the program, made from its SQL script.
find_program(TARVOLENT_SQLITE3 sqlite3)
if(TARVOLENT_SQLITE3)
  set(TARVOLENT_SAMPLE_DB ${CMAKE_CURRENT_BINARY_DIR}/sample.db)
  add_custom_command(OUTPUT ${TARVOLENT_SAMPLE_DB}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${TARVOLENT_SAMPLE_DB}
    COMMAND ${TARVOLENT_SQLITE3} ${TARVOLENT_SAMPLE_DB} -init /dev/null
            ".read ${CMAKE_CURRENT_LIST_DIR}/../samples/sample.sql"
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../samples/sample.sql
    COMMENT "Building the sample database sample.db")
  add_custom_target(tarvolent_sample ALL DEPENDS ${TARVOLENT_SAMPLE_DB})
endif()

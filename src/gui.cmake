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

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/app/main.cpp)
  add_executable(tarvolent ${CMAKE_CURRENT_LIST_DIR}/app/main.cpp)
  target_link_libraries(tarvolent PRIVATE tarvolent_gui)
endif()

# tallyvox_library_target(<var> <folder>): the library target of a folder of
# TALLYVOX_LIBRARIES ("platform/report" is "platform_report").
function(tallyvox_library_target var dir)
  string(REPLACE "/" "_" target ${dir})
  set(${var} ${target} PARENT_SCOPE)
endfunction()

# tallyvox_add_library(<name> [DEPENDS <targets>...])
# One static library per subsystem folder: every .h/.cpp in the folder belongs to it.
# It links every lower subsystem library that exists (TALLYVOX_LIBRARIES order).
function(tallyvox_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${name} STATIC ${sources})
  set(lower)
  foreach(dir IN LISTS TALLYVOX_LIBRARIES)
    tallyvox_library_target(lib ${dir})
    if(lib STREQUAL name)
      break()
    endif()
    if(TARGET ${lib})
      list(APPEND lower ${lib})
    endif()
  endforeach()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${lower} ${ARG_DEPENDS}
                        Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::PrintSupport)
  target_precompile_headers(${name} PRIVATE
      <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray> <QtCore/QVariant>
      <QtCore/QList> <QtCore/QHash> <QtCore/QObject> <functional> <memory> <vector>)
endfunction()

# tallyvox_libraries(<var>): the subsystem libraries that exist, lowest first.
function(tallyvox_libraries var)
  set(found)
  foreach(dir IN LISTS TALLYVOX_LIBRARIES)
    tallyvox_library_target(lib ${dir})
    if(TARGET ${lib})
      list(APPEND found ${lib})
    endif()
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

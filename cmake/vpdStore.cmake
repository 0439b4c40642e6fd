# Warnings of every target of the project.
function(vpd_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Wformat=2)
  if(VPD_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Builds the store as a shared library named `name` whose tables live in `data_dir`.
# The library itself is built once for programs and once for the tests, each with
# its own compiled-in directory.
function(vpd_add_store_library name data_dir)
  string(REGEX REPLACE "/+$" "" dir "${data_dir}")
  add_library(${name} SHARED
    ${PROJECT_SOURCE_DIR}/vpdDB/src/vpdDB.cpp
    ${PROJECT_SOURCE_DIR}/vpdDB/src/tableStream.cpp
    ${PROJECT_SOURCE_DIR}/vpdDB/src/vpd_report.cpp
    ${PROJECT_SOURCE_DIR}/vpdDB/src/vpdTables.cpp
    ${PROJECT_SOURCE_DIR}/vpdDB/src/tableReader.cpp
    ${PROJECT_SOURCE_DIR}/vpdDB/src/storeReplacement.cpp)
  # Installed, the public headers share one folder, include/vpdDB/: clients write <vpdDB/vpdDB.h>.
  target_include_directories(${name}
    PUBLIC
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/vpdDB/include>
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/common/include>
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/usr/include>
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
    PRIVATE ${PROJECT_SOURCE_DIR}/vpdDB/src)
  target_compile_definitions(${name} PRIVATE VPD_DATA_DIR="${dir}")
  # Clients link libvpdDB.so.1; the data directory is kept on the target for the
  # programs that read the table files themselves (vpdtool check and export).
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    VPD_DATA_DIR "${dir}")
  # The trace library stays a library of its own, so that a program can put its own in front.
  target_link_libraries(${name} PUBLIC trace)
  vpd_set_warnings(${name})
endfunction()

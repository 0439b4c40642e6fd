# Warnings of every target of the project.
function(vpd_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Wformat=2)
  if(VPD_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Builds the store as a shared library named `name` whose tables live in `data_dir`,
# linked to the trace library target given third (default: the stand-in, trace).
# The library itself is built once for programs and once for the tests, each with
# its own compiled-in directory.
function(vpd_add_store_library name data_dir)
  set(trace_target trace)
  if(ARGC GREATER 2)
    set(trace_target ${ARGV2})
  endif()
  # Only the stand-in takes sinks (trace_sink.h); vpdtool prints the reports through one.
  if(trace_target STREQUAL "trace")
    set(has_sink ON)
  else()
    set(has_sink OFF)
  endif()
  string(REGEX REPLACE "/+$" "" dir "${data_dir}")
  add_library(${name} SHARED
    ${PROJECT_SOURCE_DIR}/vpdDB/src/vpdDB.cpp
    ${PROJECT_SOURCE_DIR}/vpdDB/src/tableStream.cpp
    ${PROJECT_SOURCE_DIR}/vpdDB/src/changeFile.cpp
    ${PROJECT_SOURCE_DIR}/vpdDB/src/vpd_report.cpp
    ${PROJECT_SOURCE_DIR}/vpdDB/src/vpdTables.cpp
    ${PROJECT_SOURCE_DIR}/vpdDB/src/tableReader.cpp
    ${PROJECT_SOURCE_DIR}/vpdDB/src/storeReplacement.cpp
    ${PROJECT_SOURCE_DIR}/vpdDB/src/storeChange.cpp
    ${PROJECT_SOURCE_DIR}/vpdDB/src/fileCalls.cpp)
  # Installed, the public headers share one folder, include/vpdDB/: clients write
  # <vpdDB/vpdDB.h>, or the plain names ("vpdDB.h", "locid.h") of the fabric's programs.
  target_include_directories(${name}
    PUBLIC
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/vpdDB/include>
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/common/include>
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/usr/include>
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/vpdDB>
    PRIVATE ${PROJECT_SOURCE_DIR}/vpdDB/src)
  target_compile_definitions(${name} PRIVATE VPD_DATA_DIR="${dir}")
  # Clients link libvpdDB.so.1, which exports only what vpd_export.h marks: all
  # else stays out of its ABI. The data directory is kept on the target for the
  # programs that read the table files themselves (vpdtool check and export).
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    VPD_DATA_DIR "${dir}"
    VPD_TRACE_SINK ${has_sink}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/vpdDB.map)
  target_link_options(${name} PRIVATE "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/vpdDB.map")
  # The trace library stays a library of its own, so that a program can put its own in front.
  target_link_libraries(${name} PUBLIC ${trace_target})
  vpd_set_warnings(${name})
endfunction()

# Installs the store as a package: the two shared libraries, vpdtool with its
# man page, the public headers under include/vpdDB/, an exported CMake package
# (find_package(vpdDB), target vpdDB::vpdDB) and a pkg-config file (vpdDB).
include(CMakePackageConfigHelpers)

set(VPD_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/vpdDB")

# The stand-in trace library is installed with the store; a site's own trace
# library is the site's, and the store's CMake package links it where it lies.
if(VPD_SITE_TRACE)
  install(TARGETS vpdDB site_trace EXPORT vpdDBTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  set(trace_headers "")
  get_filename_component(VPD_PC_TRACE_LIBDIR "${VPD_TRACE_LIBRARY}" DIRECTORY)
  set(VPD_PC_TRACE_CFLAGS " -I${VPD_TRACE_INCLUDE_DIR}")
  set(VPD_PC_TRACE_LIBS "-L${VPD_PC_TRACE_LIBDIR} -ltrace")
else()
  # libvpdDB finds the stand-in beside it wherever the two are installed: a
  # client's own run path reaches only the libraries it links directly.
  set_target_properties(vpdDB PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS vpdDB trace EXPORT vpdDBTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  set(trace_headers ${PROJECT_SOURCE_DIR}/usr/include/Traceit.h ${PROJECT_SOURCE_DIR}/trace/include/trace_sink.h)
  set(VPD_PC_TRACE_CFLAGS "")
  set(VPD_PC_TRACE_LIBS "-lvpdtrace")
endif()

# The headers include each other by their plain names, so they all go into one
# folder, which the CMake package and the pkg-config file put on the include path.
install(FILES
    ${PROJECT_SOURCE_DIR}/vpdDB/include/vpdDB.h
    ${PROJECT_SOURCE_DIR}/vpdDB/include/vpdTables.h
    ${PROJECT_SOURCE_DIR}/vpdDB/include/vpd_export.h
    ${PROJECT_SOURCE_DIR}/vpdDB/include/bpaVPD.h
    ${PROJECT_SOURCE_DIR}/vpdDB/include/chassisVPD.h
    ${PROJECT_SOURCE_DIR}/vpdDB/include/fru_stanza.h
    ${PROJECT_SOURCE_DIR}/vpdDB/include/mtms.h
    ${PROJECT_SOURCE_DIR}/vpdDB/include/smaVPD.h
    ${PROJECT_SOURCE_DIR}/vpdDB/include/vpd_text.h
    ${PROJECT_SOURCE_DIR}/common/include/rtk_const.h
    ${PROJECT_SOURCE_DIR}/usr/include/locid.h
    ${trace_headers}
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vpdDB)

install(EXPORT vpdDBTargets NAMESPACE vpdDB:: FILE vpdDBTargets.cmake DESTINATION ${VPD_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/vpdDBConfig.cmake.in
  ${PROJECT_BINARY_DIR}/vpdDBConfig.cmake
  INSTALL_DESTINATION ${VPD_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vpdDBConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vpdDBConfig.cmake ${PROJECT_BINARY_DIR}/vpdDBConfigVersion.cmake
  DESTINATION ${VPD_CMAKE_DIR})

# The pkg-config file finds its prefix from where it lies, so that a staged or
# packaged installation works wherever it ends up.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(VPD_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH pc_to_prefix "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
  set(VPD_PC_PREFIX "\${pcfiledir}/${pc_to_prefix}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/vpdDB.pc.in ${PROJECT_BINARY_DIR}/vpdDB.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vpdDB.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCXX_COMPILER=... -DCXX_FLAGS=... -DBUILD_TYPE=...
#       -DVERSION=... -P packageTest.cmake
#
# Builds the store with a data directory of its own, installs it into a staging
# prefix other than the configured one (so that the installed files must find
# each other from where they lie), builds examples/consumer with find_package
# and with pkg-config (a client of <vpdDB/vpdDB.h> and one of the plain names,
# "vpdDB.h"), and runs the clients, the installed vpdtool and, with -DPYTHON=..., the
# installed Python module.
cmake_minimum_required(VERSION 3.20)

include(ProcessorCount)
ProcessorCount(jobs)
if(jobs EQUAL 0)
  set(jobs 2)
endif()

set(build "${WORK_DIR}/build")
set(stage "${WORK_DIR}/stage")
set(data "${WORK_DIR}/data")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${data}")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

set(compiler -G "${GENERATOR}" -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
             -DCMAKE_BUILD_TYPE=${BUILD_TYPE})

run("configure the store" ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${build}" ${compiler}
    -DVPD_DATA_DIR=${data} -DVPD_BUILD_TESTS=OFF -DVPD_INSTALL=ON -DVPD_WARNINGS_AS_ERRORS=ON)
run("build the store" ${CMAKE_COMMAND} --build "${build}" --parallel ${jobs})
run("install the store" ${CMAKE_COMMAND} --install "${build}" --prefix "${stage}")

# The installed files, wherever GNUInstallDirs put the libraries.
file(GLOB libraries LIST_DIRECTORIES false "${stage}/lib*/libvpdDB.so.1" "${stage}/lib*/*/libvpdDB.so.1")
list(LENGTH libraries found)
if(NOT found EQUAL 1)
  message(FATAL_ERROR "libvpdDB.so.1 not installed once under ${stage}: ${libraries}")
endif()
get_filename_component(libdir "${libraries}" DIRECTORY)
foreach(file
    "${libdir}/libvpdDB.so" "${libdir}/libvpdtrace.so.1" "${libdir}/cmake/vpdDB/vpdDBConfig.cmake"
    "${libdir}/pkgconfig/vpdDB.pc" "${stage}/include/vpdDB/vpdDB.h" "${stage}/include/vpdDB/mtms.h"
    "${stage}/include/vpdDB/locid.h" "${stage}/include/vpdDB/Traceit.h" "${stage}/bin/vpdtool"
    "${stage}/share/man/man1/vpdtool.1" "${stage}/share/vpdtool/schemas/inventory.schema.json"
    "${stage}/share/vpdtool/schemas/check.schema.json")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(READ "${stage}/share/man/man1/vpdtool.1" page)
if(NOT page MATCHES "^\\.TH VPDTOOL 1 \"[^\"]*\" \"vpdDB ${VERSION}\"")
  message(FATAL_ERROR "the installed man page does not name the version ${VERSION}")
endif()
file(GLOB generic_trace "${libdir}/libtrace.so*")
foreach(file "${stage}/include/mtms.h" "${stage}/include/vpdDB.h" ${generic_trace})
  if(EXISTS "${file}")
    message(FATAL_ERROR "installed where it may take the place of a site's file: ${file}")
  endif()
endforeach()

# find_package(vpdDB) and vpdDB::vpdDB.
run("configure the consumer" ${CMAKE_COMMAND} -S "${SOURCE_DIR}/examples/consumer" -B "${WORK_DIR}/consumer"
    ${compiler} -DCMAKE_PREFIX_PATH=${stage})
run("build the consumer" ${CMAKE_COMMAND} --build "${WORK_DIR}/consumer")
run("run the consumer" "${WORK_DIR}/consumer/vpd_client")
if(NOT output MATCHES "stored and found again: switch 7874-240\\*0AB1041 at nwk 0 plane 0 type 5 frame 1 slot 5")
  message(FATAL_ERROR "the consumer printed: ${output}")
endif()
if(NOT EXISTS "${data}/chassis_vpd.db")
  message(FATAL_ERROR "the consumer stored nothing in ${data}")
endif()
run("run the plain-name consumer" "${WORK_DIR}/consumer/plain_client")
if(NOT output STREQUAL "frame 1 switch 7874-240*0AB1041\n")
  message(FATAL_ERROR "the plain-name consumer printed: ${output}")
endif()
find_program(READELF readelf)
if(READELF)
  run("read the consumer's libraries" ${READELF} -d "${WORK_DIR}/consumer/vpd_client")
  if(NOT output MATCHES "NEEDED[^\n]*\\[libvpdDB\\.so\\.1\\]")
    message(FATAL_ERROR "the consumer does not link libvpdDB.so.1:\n${output}")
  endif()
endif()

# pkg-config vpdDB, with the same client.
find_program(PKG_CONFIG NAMES pkg-config pkgconf REQUIRED)
set(pc_env ${CMAKE_COMMAND} -E env "PKG_CONFIG_PATH=${libdir}/pkgconfig")
run("pkg-config --modversion" ${pc_env} ${PKG_CONFIG} --modversion vpdDB)
string(STRIP "${output}" version)
if(NOT version STREQUAL VERSION)
  message(FATAL_ERROR "pkg-config gives the version '${version}'")
endif()
run("pkg-config --cflags --libs" ${pc_env} ${PKG_CONFIG} --cflags --libs vpdDB)
separate_arguments(pc_flags UNIX_COMMAND "${output}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
foreach(client vpd_client plain_client)
  run("build the pkg-config ${client}" ${CXX_COMPILER} ${cxx_flags} -std=c++17
      "${SOURCE_DIR}/examples/consumer/${client}.cpp" ${pc_flags} -o "${WORK_DIR}/${client}_pc")
endforeach()
file(REMOVE_RECURSE "${data}")
file(MAKE_DIRECTORY "${data}")
run("run the pkg-config client" ${CMAKE_COMMAND} -E env "LD_LIBRARY_PATH=${libdir}" "${WORK_DIR}/vpd_client_pc")
run("run the pkg-config plain-name client" ${CMAKE_COMMAND} -E env "LD_LIBRARY_PATH=${libdir}" "${WORK_DIR}/plain_client_pc")
if(NOT output STREQUAL "frame 1 switch 7874-240*0AB1041\n")
  message(FATAL_ERROR "the pkg-config plain-name client printed: ${output}")
endif()

# The installed vpdtool finds its libraries beside it and reads what the client stored.
run("run the installed vpdtool" "${stage}/bin/vpdtool" switch-mtms 1)
if(NOT output STREQUAL "7874-240*0AB1041\n")
  message(FATAL_ERROR "the installed vpdtool printed: ${output}")
endif()
# The installed Python module finds libvpdDB from where it lies, and reads the same store.
if(PYTHON)
  set(modules "${stage}/lib/python3/dist-packages")
  foreach(file __init__.py __init__.pyi py.typed)
    if(NOT EXISTS "${modules}/vpddb/${file}")
      message(FATAL_ERROR "not installed: ${modules}/vpddb/${file}")
    endif()
  endforeach()
  # The code's lines are apart by line feeds: a semicolon would part the arguments.
  run("import the installed vpddb" ${CMAKE_COMMAND} -E env "PYTHONPATH=${modules}" ${PYTHON} -c
      "import vpddb\nm = vpddb.open().switch_mtms(1)[0]\nprint(m.tm + '*' + m.se)")
  if(NOT output STREQUAL "7874-240*0AB1041\n")
    message(FATAL_ERROR "the installed vpddb printed: ${output}")
  endif()
endif()
message(STATUS "installed into ${stage}; find_package and pkg-config clients built and run")

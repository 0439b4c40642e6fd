# The Python module vpddb, built on pybind11 for the system's Python 3. AUTO
# builds it when pybind11 and Python's headers are found for this build's
# target: the 32-bit build on a 64-bit machine finds the 64-bit Python and goes
# without. ON requires it (a package build says which it means), OFF leaves it out.
vpd_auto_option(VPD_WITH_PYTHON "The Python module vpddb through pybind11")
set(VPD_PYTHON OFF)
if(NOT VPD_WITH_PYTHON STREQUAL "OFF")
  # The module is for the system's Python, whose python3-dev and packages it is
  # built and packaged for, not for another Python first on the PATH.
  if(NOT DEFINED Python_EXECUTABLE AND EXISTS /usr/bin/python3)
    set(Python_EXECUTABLE /usr/bin/python3)
  endif()
  find_package(Python 3 QUIET COMPONENTS Interpreter Development.Module)
  if(Python_FOUND)
    execute_process(COMMAND ${Python_EXECUTABLE} -c "import struct; print(struct.calcsize('P'))"
                    OUTPUT_VARIABLE vpd_python_pointer OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(vpd_python_pointer STREQUAL CMAKE_SIZEOF_VOID_P)
      set(PYBIND11_FINDPYTHON ON)
      find_package(pybind11 2.10 QUIET CONFIG)
      set(VPD_PYTHON ${pybind11_FOUND})
    endif()
  endif()
  if(VPD_WITH_PYTHON STREQUAL "ON" AND NOT VPD_PYTHON)
    message(FATAL_ERROR "VPD_WITH_PYTHON=ON, but pybind11 (pybind11-dev) and Python's headers (python3-dev) "
                        "are not found for this target")
  endif()
endif()
if(VPD_PYTHON)
  message(STATUS "The Python module vpddb for Python ${Python_VERSION} (${Python_EXECUTABLE}), pybind11 ${pybind11_VERSION}")
else()
  message(STATUS "Without the Python module vpddb")
endif()

# The module's Python files, the stubs and the PEP 561 marker, beside the extension.
set(VPD_PYTHON_FILES __init__.py __init__.pyi py.typed)

# Builds the module as the package folder `dir`/vpddb on the store library
# `store`: the extension vpddb._vpddb, on the fabric's model and JSON forms,
# and the module's Python files.
function(vpd_add_python_module name store dir)
  set(src "${PROJECT_SOURCE_DIR}/python")
  pybind11_add_module(${name} MODULE NO_EXTRAS
    ${src}/src/module.cpp
    ${src}/src/pythonJson.cpp
    ${src}/src/moduleError.cpp
    ${src}/src/recordTypes.cpp
    ${src}/src/storeType.cpp
    ${src}/src/tableViews.cpp
    ${src}/src/generationDiff.cpp
    ${src}/src/traceBridge.cpp)
  target_include_directories(${name} PRIVATE ${src}/src ${PROJECT_SOURCE_DIR}/trace/include)
  target_link_libraries(${name} PRIVATE vpdfabric_json ${store})
  get_target_property(trace_sink ${store} VPD_TRACE_SINK)
  target_compile_definitions(${name} PRIVATE VPDDB_TRACE_SINK=$<BOOL:${trace_sink}>)
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME _vpddb
    VPD_STORE ${store}
    LIBRARY_OUTPUT_DIRECTORY "${dir}/vpddb"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  vpd_set_warnings(${name})
  foreach(file ${VPD_PYTHON_FILES})
    configure_file(${src}/vpddb/${file} ${dir}/vpddb/${file} COPYONLY)
  endforeach()
endfunction()

# A build option that takes an optional library: AUTO uses it when it is found
# for this build's target, ON requires it, OFF leaves it out. Declared once here
# so that every such option is set, offered and checked alike.
function(vpd_auto_option name description)
  set(${name} AUTO CACHE STRING "${description}: AUTO, ON or OFF")
  set_property(CACHE ${name} PROPERTY STRINGS AUTO ON OFF)
  if(NOT ${name} MATCHES "^(AUTO|ON|OFF)$")
    message(FATAL_ERROR "${name} is AUTO, ON or OFF, not ${${name}}")
  endif()
endfunction()

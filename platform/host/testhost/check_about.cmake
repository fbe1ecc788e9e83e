# Runs `vyx-acquire --about` on a module and checks that it printed the module's About
# text (string 16000) and exited with 0.
#   -DHOST=<vyx-acquire> -DMODULE=<module> [-DEMULATOR=<wine>]
execute_process(
  COMMAND ${EMULATOR} ${HOST} --about --module ${MODULE}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
string(REPLACE "\r" "" output "${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vyx-acquire --about exited with ${status}:\n${errors}")
endif()
# The lines the module's text fixes; the two notice lines between are the maker's own.
set(expected "^VYX Capture\n\nVersion CS6 Release \n[^\n]+\n[^\n]+\n\nA Capture plug-in module for VYX Merva®\\.\n$")
if(NOT output MATCHES "${expected}")
  message(FATAL_ERROR "vyx-acquire --about printed:\n${output}\n${errors}")
endif()
message(STATUS "About text:\n${output}")

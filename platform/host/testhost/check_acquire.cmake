# Runs vyx-acquire once and checks its exit status and what it printed.
#   -DHOST=<vyx-acquire> -DMODULE=<module> [-DEMULATOR=<wine>] -DARGS=<options, ;-separated>
#   -DSTATUS=<expected exit status> -DPRINTED=<regular expression over stdout and stderr>
#   [-DOUTPUT=<PNG file to write>]
# With -DLINUX_HOST=<the Linux build's vyx-acquire> the PNG file is compared with the one the
# Linux build writes, byte for byte; without that build the test is skipped.
if(DEFINED LINUX_HOST AND NOT EXISTS "${LINUX_HOST}")
  message(STATUS "SKIPPED: no Linux build at ${LINUX_HOST} to compare with")
  return()
endif()
set(output_args)
if(DEFINED OUTPUT)
  file(REMOVE "${OUTPUT}")
  set(output_args --output "${OUTPUT}")
endif()
execute_process(
  COMMAND ${EMULATOR} ${HOST} --module ${MODULE} ${ARGS} ${output_args}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE printed
  ERROR_VARIABLE printed)
string(REPLACE "\r" "" printed "${printed}")
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "vyx-acquire ${ARGS} exited with ${status}, not ${STATUS}:\n${printed}")
endif()
if(NOT printed MATCHES "${PRINTED}")
  message(FATAL_ERROR "vyx-acquire ${ARGS} printed:\n${printed}\nnot matching: ${PRINTED}")
endif()
if(DEFINED LINUX_HOST)
  set(linux_output "${OUTPUT}.linux.png")
  file(REMOVE "${linux_output}")
  execute_process(COMMAND ${LINUX_HOST} ${ARGS} --output "${linux_output}" RESULT_VARIABLE linux_status
                  OUTPUT_VARIABLE linux_printed ERROR_VARIABLE linux_printed)
  if(NOT linux_status EQUAL 0)
    message(FATAL_ERROR "the Linux vyx-acquire exited with ${linux_status}:\n${linux_printed}")
  endif()
  file(SHA256 "${OUTPUT}" windows_digest)
  file(SHA256 "${linux_output}" linux_digest)
  if(NOT windows_digest STREQUAL linux_digest)
    message(FATAL_ERROR "the Windows and the Linux build wrote different files: ${OUTPUT}, ${linux_output}")
  endif()
  message(STATUS "both builds wrote the same ${OUTPUT} (SHA-256 ${windows_digest})")
endif()

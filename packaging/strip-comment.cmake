# Run by CPack once the package's files are laid out, before they are
# packed: drops the compilers' .comment notes from the program, which carry
# only the version strings of the tools that built it.
# The files lie below a folder of their part of the install, at any depth.
file(GLOB_RECURSE pelmora_programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER pelmora_programs INCLUDE REGEX "/bin/pelmora$")
if(NOT pelmora_programs)
  message(FATAL_ERROR "no program found in ${CPACK_TEMPORARY_INSTALL_DIRECTORY} to strip")
endif()
foreach(program IN LISTS pelmora_programs)
  execute_process(
    COMMAND "${CPACK_PELMORA_OBJCOPY}" --remove-section=.comment "${program}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot remove the .comment section of ${program}")
  endif()
endforeach()

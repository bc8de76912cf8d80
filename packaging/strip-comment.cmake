# Run by CPack once the package's files are laid out, before they are
# packed: drops the compilers' .comment notes from the program, which carry
# only the version strings of the tools that built it.
file(GLOB_RECURSE pelmora_programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/pelmora")
foreach(program IN LISTS pelmora_programs)
  execute_process(
    COMMAND "${CPACK_PELMORA_OBJCOPY}" --remove-section=.comment "${program}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot remove the .comment section of ${program}")
  endif()
endforeach()

# Installs the manual page naming the guide where this install puts it: the
# page's text names the package's path, /usr/share/doc/pelmora/PELMORA.TXT,
# and an install under another prefix gets its own path there instead. Run by
# `cmake --install` with PELMORA_MANPAGE, PELMORA_GZIP (empty without gzip),
# PELMORA_MANDIR and PELMORA_DOCDIR set.

set(packaged_path /usr/share/doc/pelmora/PELMORA.TXT)
if(IS_ABSOLUTE "${PELMORA_DOCDIR}")
  set(guide "${PELMORA_DOCDIR}/PELMORA.TXT")
else()
  set(guide "${CMAKE_INSTALL_PREFIX}/${PELMORA_DOCDIR}/PELMORA.TXT")
endif()
set(mandir "${PELMORA_MANDIR}")
if(NOT IS_ABSOLUTE "${mandir}")
  set(mandir "${CMAKE_INSTALL_PREFIX}/${mandir}")
endif()

file(READ "${PELMORA_MANPAGE}" page)
if(NOT guide STREQUAL packaged_path)
  # As roff reads it: a backslash is \e, a hyphen \-, a double quote \(dq,
  # a space one that neither stretches nor breaks the line; the argument is
  # quoted, and \% keeps the formatter from hyphenating it.
  string(REPLACE "\\" "\\e" shown "${guide}")
  string(REPLACE "-" "\\-" shown "${shown}")
  string(REPLACE "\"" "\\(dq" shown "${shown}")
  string(REPLACE " " "\\ " shown "${shown}")
  string(REPLACE "${packaged_path}" "\"\\%${shown}\"" page "${page}")
endif()

# Made in a folder of its own under the temporary folder, not in the build
# tree, which an install run as root should not write into.
set(temporary /tmp)
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(temporary "$ENV{TMPDIR}")
endif()
string(RANDOM LENGTH 12 token)
set(work "${temporary}/pelmora-page-${token}")
file(MAKE_DIRECTORY "${work}")
file(WRITE "${work}/pelmora.1" "${page}")
set(made "${work}/pelmora.1")
if(PELMORA_GZIP)
  # Compressed as the package's page is, without a name or time stamp.
  execute_process(COMMAND "${PELMORA_GZIP}" -9 -n -c "${work}/pelmora.1"
                  OUTPUT_FILE "${work}/pelmora.1.gz" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE_RECURSE "${work}")
    message(FATAL_ERROR "gzip failed on the manual page: ${status}")
  endif()
  set(made "${work}/pelmora.1.gz")
endif()
file(INSTALL DESTINATION "${mandir}/man1" TYPE FILE FILES "${made}")
file(REMOVE_RECURSE "${work}")

# Run by `cmake --install` (and by CPack) through install(CODE): the files that name where the
# programs and the documentation are installed, filled in for the prefix this install goes to,
# so that they are right for a Debian package in /usr, `cmake --install` to /usr/local and
# `cmake --install --prefix` alike. CMAKE_INSTALL_PREFIX is the install's own prefix here.
#
# Set by the caller: CALLSTATS_SOURCE_DIR, CALLSTATS_BINARY_DIR, PROJECT_VERSION, the install
# folders CALLSTATS_BINDIR, CALLSTATS_MANDIR and CALLSTATS_DOCDIR (relative to the prefix, or
# absolute), and CALLSTATS_SYSTEMD_UNIT_DIR and CALLSTATS_USR_UNIT_DIR for the units' folder
# (see systemd_unit_dir.cmake).

function(callstats_full_path variable dir)
  if(IS_ABSOLUTE "${dir}")
    set(${variable} "${dir}" PARENT_SCOPE)
  else()
    set(${variable} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

callstats_full_path(CALLSTATS_BIN_DIR "${CALLSTATS_BINDIR}")
callstats_full_path(CALLSTATS_DOC_DIR "${CALLSTATS_DOCDIR}")
callstats_full_path(man_dir "${CALLSTATS_MANDIR}")
include("${CMAKE_CURRENT_LIST_DIR}/systemd_unit_dir.cmake")
callstats_systemd_unit_dir(CALLSTATS_UNIT_DIR "${CMAKE_INSTALL_PREFIX}")

# A folder of its own per install, so that installs to other places may run at the same time.
string(MAKE_C_IDENTIFIER "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" tag)
set(filled "${CALLSTATS_BINARY_DIR}/install-filled/${tag}")
file(MAKE_DIRECTORY "${filled}")
foreach(page callstats.1 callstats-shell.1)
  configure_file("${CALLSTATS_SOURCE_DIR}/doc/${page}.in" "${filled}/${page}" @ONLY)
  execute_process(COMMAND gzip -9 -n -c "${filled}/${page}" OUTPUT_FILE "${filled}/${page}.gz"
                  COMMAND_ERROR_IS_FATAL ANY)
  file(INSTALL "${filled}/${page}.gz" DESTINATION "${man_dir}/man1")
endforeach()
configure_file("${CALLSTATS_SOURCE_DIR}/examples/callstats.crontab.in"
               "${filled}/callstats.crontab" @ONLY)
file(INSTALL "${filled}/callstats.crontab" DESTINATION "${CALLSTATS_DOC_DIR}/examples")
configure_file("${CALLSTATS_SOURCE_DIR}/systemd/callstats@.service.in"
               "${filled}/callstats@.service" @ONLY)
file(INSTALL "${filled}/callstats@.service" "${CALLSTATS_SOURCE_DIR}/systemd/callstats@.timer"
     DESTINATION "${CALLSTATS_UNIT_DIR}")

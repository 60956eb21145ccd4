# The folder the systemd units go to, for an install to `prefix`: CALLSTATS_SYSTEMD_UNIT_DIR when
# it is set; for the prefix /usr the system's own folder (CALLSTATS_USR_UNIT_DIR, pkg-config's
# systemdsystemunitdir: /lib/systemd/system on Debian 12); otherwise PREFIX/lib/systemd/system,
# where systemd looks as well (/usr/local/lib/systemd/system).
function(callstats_systemd_unit_dir variable prefix)
  if(CALLSTATS_SYSTEMD_UNIT_DIR)
    set(${variable} "${CALLSTATS_SYSTEMD_UNIT_DIR}" PARENT_SCOPE)
  elseif(prefix STREQUAL "/usr" AND CALLSTATS_USR_UNIT_DIR)
    set(${variable} "${CALLSTATS_USR_UNIT_DIR}" PARENT_SCOPE)
  else()
    set(${variable} "${prefix}/lib/systemd/system" PARENT_SCOPE)
  endif()
endfunction()

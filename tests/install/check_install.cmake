# An install into a scratch root (DESTDIR) for the prefix PREFIX, then the files that name the
# install's folders read back: the crontab example, the service unit and the manual pages must
# name PREFIX's programs and documentation, whatever prefix the build was configured with.
#
#   cmake -DBUILD_DIR=... -DOUT_DIR=... -DPREFIX=/usr/local -DUNIT_DIR=/usr/local/lib/systemd/system
#         -P check_install.cmake

function(fail message)
  message(FATAL_ERROR "${message}")
endfunction()

function(expect_in file text)
  file(READ "${file}" content)
  string(FIND "${content}" "${text}" at)
  if(at EQUAL -1)
    fail("${file} does not hold \"${text}\":\n${content}")
  endif()
endfunction()

function(expect_not_in file text)
  file(READ "${file}" content)
  string(FIND "${content}" "${text}" at)
  if(NOT at EQUAL -1)
    fail("${file} holds \"${text}\"")
  endif()
endfunction()

function(expect_no_placeholder file)
  file(READ "${file}" content)
  if(content MATCHES "@[A-Z_]+@")
    fail("${file} holds the placeholder ${CMAKE_MATCH_0}")
  endif()
endfunction()

file(REMOVE_RECURSE "${OUT_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${OUT_DIR}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  fail("cmake --install for ${PREFIX} failed: ${status}")
endif()

set(root "${OUT_DIR}${PREFIX}")
foreach(file bin/callstats bin/callstats-shell share/doc/callstats/copyright
        share/doc/callstats/changelog.gz share/doc/callstats/examples/CALLPLOT.CFG
        share/doc/callstats/examples/callstats.logrotate share/doc/callstats/README.md
        share/doc/callstats/doc/manual.md share/doc/callstats/doc/development.md
        share/doc/callstats/doc/performance.md share/doc/callstats/doc/bulletin-ansi.png)
  if(NOT EXISTS "${root}/${file}")
    fail("${root}/${file} was not installed")
  endif()
endforeach()
# Neither the crontab's template nor the script that remakes the example board in the source tree.
foreach(file share/doc/callstats/examples/callstats.crontab.in
        share/doc/callstats/examples/make_board.py)
  if(EXISTS "${root}/${file}")
    fail("${root}/${file} was installed")
  endif()
endforeach()

set(crontab "${root}/share/doc/callstats/examples/callstats.crontab")
expect_in("${crontab}" "COMSPEC=${PREFIX}/bin/callstats-shell timeout 10m ${PREFIX}/bin/callstats -C \"$BOARD\"")
expect_no_placeholder("${crontab}")

set(unit "${OUT_DIR}${UNIT_DIR}/callstats@.service")
expect_in("${unit}" "\nExecStart=${PREFIX}/bin/callstats -C %f\n")
expect_in("${unit}" "\nEnvironment=COMSPEC=${PREFIX}/bin/callstats-shell\n")
expect_no_placeholder("${unit}")
if(NOT EXISTS "${OUT_DIR}${UNIT_DIR}/callstats@.timer")
  fail("no timer in ${OUT_DIR}${UNIT_DIR}")
endif()

foreach(page callstats.1 callstats-shell.1)
  set(gz "${root}/share/man/man1/${page}.gz")
  execute_process(COMMAND gzip -dc "${gz}" OUTPUT_FILE "${OUT_DIR}/${page}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    fail("${gz} is not gzipped")
  endif()
  expect_no_placeholder("${OUT_DIR}/${page}")
  expect_in("${OUT_DIR}/${page}" "${PREFIX}/bin/callstats-shell")
endforeach()
expect_in("${OUT_DIR}/callstats.1" "${PREFIX}/share/doc/callstats")
expect_in("${OUT_DIR}/callstats.1" "${UNIT_DIR}/callstats@.service")
if(NOT PREFIX STREQUAL "/usr")
  expect_not_in("${OUT_DIR}/callstats.1" "/usr/share/doc")
  expect_not_in("${OUT_DIR}/callstats.1" "/usr/bin/")
endif()
file(REMOVE_RECURSE "${OUT_DIR}")

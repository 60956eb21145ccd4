@echo off
rem callstats every night, as a Task Scheduler task. Put this file beside callstats.exe, set
rem BOARD below to the board's folder (the one that holds CALLPLOT.CFG), then create the task
rem once from a Command Prompt, at a time after the board has closed its caller log:
rem
rem   schtasks /Create /TN "callstats nightly" /SC DAILY /ST 04:30 /TR "\"C:\callstats\callstats-task.cmd\""
rem
rem Windows sets COMSPEC to cmd.exe, whose CLS and TYPE show the bulletin. Each run is appended
rem to callstats.log in the board's folder between a line with its date and time and a line with
rem its status; the task's last result (schtasks /Query /TN "callstats nightly" /V) is that
rem status. Set the task's "Stop the task if it runs longer than" to 10 minutes: a run waits as
rem long as cmd.exe or a device (KYBD:) does.
setlocal
set BOARD=C:\BBS
echo %DATE% %TIME% callstats starts>> "%BOARD%\callstats.log"
"%~dp0callstats.exe" -C "%BOARD%" < NUL >> "%BOARD%\callstats.log" 2>&1
set STATUS=%ERRORLEVEL%
echo callstats ended with status %STATUS%>> "%BOARD%\callstats.log"
exit /b %STATUS%

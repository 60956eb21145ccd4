@echo off
rem callstats every night, as a Task Scheduler task. Put this file beside callstats.exe, set
rem BOARD below to the board's folder (the one that holds CALLPLOT.CFG), then create the task
rem once from a Command Prompt, at a time after the board has closed its caller log:
rem
rem   schtasks /Create /TN "callstats nightly" /SC DAILY /ST 04:30 /TR "\"C:\callstats\callstats-task.cmd\""
rem
rem Windows sets COMSPEC to cmd.exe, whose CLS and TYPE show the bulletin. Each run is appended
rem to callstats.log in the board's folder between a line with its date and time and a line with
rem its status, with the hint of an error (its code and location, what failed and what to do)
rem between them; the task's last result (schtasks /Query /TN "callstats nightly" /V) is that
rem status. callstats.log is UTF-8 text: the screen a task has no one to see (the progress
rem rows and the bulletin that TYPE shows, in code page 437) goes to NUL; the bulletin itself
rem is the file that CALLPLOT.CFG names. Set the task's "Stop the task if it runs longer than"
rem to 10 minutes: a run waits as long as cmd.exe or a device (KYBD:) does.
setlocal
set BOARD=C:\BBS
echo %DATE% %TIME% callstats starts>> "%BOARD%\callstats.log"
"%~dp0callstats.exe" -C "%BOARD%" < NUL > NUL 2>> "%BOARD%\callstats.log"
set STATUS=%ERRORLEVEL%
echo callstats ended with status %STATUS%>> "%BOARD%\callstats.log"
exit /b %STATUS%

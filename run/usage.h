// The usage text of callstats.
#pragma once

#include <string_view>

namespace callstats {

/// What callstats --help and callstats -h show.
inline constexpr std::string_view kUsage =
    "Usage: callstats [-C DIR | --board DIR] [--check]\n"
    "       callstats --help | -h | --version\n"
    "\n"
    "Started without arguments in the folder that holds CALLPLOT.CFG, callstats reads the\n"
    "caller log it names, counts the calls per half-hour, node and speed, writes SYSOP.RPT and\n"
    "the bulletin, and shows the bulletin through the command interpreter that COMSPEC names\n"
    "(callstats-shell).\n"
    "\n"
    "  -C DIR, --board DIR  work in the board's folder DIR, as if started there\n"
    "  --check              read CALLPLOT.CFG as the run does and check the files the run\n"
    "                       needs, writing, creating and running nothing; the status is the\n"
    "                       code the run would end with (0: it gets through its file steps)\n"
    "  --help, -h           show this text\n"
    "  --version            show the name and version\n"
    "\n"
    "See the manual page callstats(1).\n";

}  // namespace callstats

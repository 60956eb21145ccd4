// The --help text of callstats.
#pragma once

#include <string>
#include <string_view>

#include "textio/core/system_facts.h"

namespace callstats {

/// What callstats --help and callstats -h show, up to the system's example (helpText).
inline constexpr std::string_view kHelpText =
    "Usage: callstats [-C DIR | --board DIR] [--check] [--ansi FILE] [--ascii FILE]\n"
    "                 [--utf8 FILE] [--json FILE] [--svg FILE] [--log FILE]... [--no-local]\n"
    "                 [--days N] [--day-chart FILE] [--day-ansi FILE] [--day-ascii FILE]\n"
    "                 [--day-utf8 FILE]\n"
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
    "                       code the run would end with (0: it gets through its file steps);\n"
    "                       with a run's options it checks those too\n"
    "  --ansi FILE          also write the bulletin with ANSI colour\n"
    "  --ascii FILE         also write it in 7-bit ASCII\n"
    "  --utf8 FILE          also write it in UTF-8\n"
    "  --json FILE          also write the tallies as JSON\n"
    "  --svg FILE           also write the busy-hours chart as SVG\n"
    "  --log FILE           read this caller log too, after the configured one (repeatable)\n"
    "  --no-local           leave the console's own (local) calls out of every count\n"
    "  --days N             count only the entries dated within the last N days (1 to 3653)\n"
    "                       up to the newest date of the logs; undated entries are left out\n"
    "  --day-chart FILE     also write the calls per day and weekday as a bulletin\n"
    "  --day-ansi FILE, --day-ascii FILE, --day-utf8 FILE\n"
    "                       also write that chart with ANSI colour, in ASCII, in UTF-8\n"
    "  --help, -h           show this text\n"
    "  --version            show the name and version\n"
    "\n"
    "Each option once, --log as often as wanted. Names typed here are used as typed (only\n"
    "CALLPLOT.CFG's names are turned into capitals). An output that is CALLPLOT.CFG, a caller\n"
    "log, SYSOP.RPT, the bulletin, COMSPEC's program or another output is refused (status 2)\n"
    "before anything is written.\n"
    "\n"
    "A nightly line that writes every form:\n";

/// kHelpText, then the example as the system's shell writes it and where the full description is.
inline std::string helpText() { return std::string(kHelpText).append(host::kHelpExample); }

}  // namespace callstats

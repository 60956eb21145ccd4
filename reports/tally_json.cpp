/*
 * Builds the JSON document by appending text in a fixed order, with no JSON library, and returns
 * it as one string. The helpers place commas and line feeds themselves, so the order of the calls
 * in tallyJson is part of the syntax: dateFields ends without a comma and must stay last. Names in
 * code page 437 are turned into UTF-8 before jsonString quotes them. The totals and the peak come
 * from the bulletin's own functions, so both show the same numbers.
 */
#include "reports/tally_json.h"

#include <array>
#include <cstdio>

#include "reports/bulletin_forms.h"
#include "reports/day_chart.h"
#include "reports/sysop_report.h"
#include "reports/usage_bulletin.h"

namespace callstats {

namespace {

// Indexed by speed class side by side with kClassSpeeds and tally.baudCalls, so the three must
// keep the same order.
constexpr std::array<std::string_view, kBaudClassCount> kClassNames = {"local", "300",  "1200",
                                                                       "2400",  "4800", "9600"};
constexpr std::array<int, kBaudClassCount> kClassSpeeds = {0, 300, 1200, 2400, 4800, 9600};

// `value` goes in as it stands and must already be JSON: a number, true, false, null, or text that
// went through jsonString.
std::string field(std::string_view name, const std::string& value, bool last = false) {
  return "  " + jsonString(name) + ": " + value + (last ? "\n" : ",\n");
}

std::string number(int value) { return std::to_string(value); }

// The start of half-hour `slot` on the 24-hour clock: "00:00", "13:30".
std::string slotStart(int16_t slot) {
  char text[16];  // room for any int16_t slot, so the compiler sees no cut
  // Slot 27 gives 27 / 2 = 13 and 27 % 2 * 30 = 30, so "13:30".
  std::snprintf(text, sizeof text, "%02d:%02d", slot / 2, slot % 2 * 30);
  return text;
}

// The label as SYSOP.RPT shows it, without its closing " :".
std::string shownLabel(int16_t slot) {
  Text label = slotLabel(slot);
  // The 19 characters of slotLabel become 17: " 2:00 to  2:30 PM". The leading blank of a
  // one-digit hour stays.
  label.resize(label.size() - 2);
  return label;
}

// The fields of the dates: the window, the entries without a date, each date's calls and
// half-hours, the calls per weekday. The last fields of the document.
std::string dateFields(const DayTally* days) {
  // An empty tally takes the place of a null pointer, so the document has the same fields whether
  // or not dates were read.
  static const DayTally kNoDates;
  const DayTally& kept = days != nullptr ? *days : kNoDates;
  std::string out;
  // A window without any date in it has no first and last day to show, so it is written as null,
  // just as when no window was set.
  if (kept.windowed() && kept.newestDate()) {
    out += "  \"window\": {\"first\": " + jsonString(isoDate(*kept.firstDate())) +
           ", \"last\": " + jsonString(isoDate(*kept.newestDate())) +
           ", \"days\": " + number(kept.windowDays()) + "},\n";
  } else {
    out += field("window", "null");
  }
  out += field("datedEntries", number(kept.datedEntries()));
  out += field("undatedEntries", number(kept.undatedEntries()));
  out += field("entriesBeforeWindow", number(kept.entriesBeforeWindow()));
  out += "  \"days\": [";
  // Dates can be skipped below, so the comma depends on whether an entry was written and not on
  // the position in the map.
  bool first = true;
  for (const auto& [dayNumber, counts] : kept.days()) {
    if (counts.calls == 0) continue;  // a date of left-out local calls only
    out += std::string(first ? "\n" : ",\n") + "    {\"date\": " + jsonString(isoDate(dayNumber)) +
           ", \"weekday\": " + jsonString(weekdayName(weekdayOf(dayNumber))) +
           ", \"calls\": " + number(counts.calls) + ", \"halfHours\": [";
    for (int16_t slot = 0; slot < kDaySlots; ++slot) {
      out += (slot == 0 ? "" : ", ") + number(counts.slots[static_cast<std::size_t>(slot)]);
    }
    out += "]}";
    first = false;
  }
  // With no entry the brackets close on the same line as "[]"; otherwise the closing bracket gets
  // a line of its own.
  out += first ? "],\n" : "\n  ],\n";
  out += "  \"weekdays\": [";
  const std::array<int32_t, 7> weekdays = kept.weekdayCalls();
  for (std::size_t w = 0; w < weekdays.size(); ++w) {
    out += (w == 0 ? "" : ", ") + number(weekdays[w]);
  }
  return out + "]\n";
}

}  // namespace

// The lead byte gives the sequence's length and its first bits, and each following byte adds six
// more. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC. Empty input counts as UTF-8.
bool isUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 1;
    uint32_t point = lead;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      point = lead & 0x07u;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      point = lead & 0x0Fu;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      point = lead & 0x1Fu;
    } else if (lead >= 0x80) {
      // Reached by 80 to C1 and F5 to FF. C0 and C1 could start nothing but overlong two-byte
      // forms, which is why length 2 needs no range test below.
      return false;
    }
    // A sequence cut off by the end of the text is refused here, before the loop below would read
    // past it.
    if (i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0u) != 0x80u) return false;
      point = (point << 6) | (next & 0x3Fu);
    }
    // E0 80 80 comes to 0 and is overlong; ED A0 80 comes to 0xD800, a surrogate.
    if (length == 3 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))) return false;
    if (length == 4 && (point < 0x10000 || point > 0x10FFFF)) return false;
    i += length;
  }
  return true;
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (code < 0x20 || code == 0x7F) {
      // Room for the backslash, the u, four hex digits and the closing zero.
      char escaped[7];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", code);
      out += escaped;
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

std::string tallyJson(const TallyJsonFacts& facts, const CallTally& tally) {
  const int16_t total = speedTotal(tally);
  const GraphScale scale = computeGraphScale(tally.slotCalls);

  std::string out = "{\n";
  out += field("format", jsonString("callstats tally"));
  out += field("version", number(kTallyJsonVersion));
  out += field("board", jsonString(cp437ToUtf8(facts.systemName)));
  out += "  \"logs\": [";
  for (std::size_t i = 0; i < facts.logs.size(); ++i) {
    const LogRead& log = facts.logs[i];
    // A name from the configuration is converted even if its bytes happen to form valid UTF-8,
    // since its code page is known.
    const bool asGiven = log.fromCommandLine && isUtf8(log.name);
    out += (i == 0 ? "" : ", ") + jsonString(asGiven ? log.name : cp437ToUtf8(log.name));
  }
  out += "],\n";
  out += field("madeAt", jsonString(facts.madeAt));
  out += field("localCallsLeftOut", tally.leaveOutLocal ? "true" : "false");
  out += field("localCallsNotCounted", number(tally.localLeftOut));
  out += field("callsSeen", number(callsCounted(tally)));

  out += "  \"halfHours\": [\n";
  for (int16_t slot = 0; slot < kDaySlots; ++slot) {
    out += "    {\"slot\": " + number(slot) + ", \"start\": " + jsonString(slotStart(slot)) +
           ", \"label\": " + jsonString(shownLabel(slot)) +
           ", \"calls\": " + number(tally.slotCalls.at(slot)) + "}" +
           (slot + 1 < kDaySlots ? ",\n" : "\n");
  }
  out += "  ],\n";

  out += "  \"nodes\": [\n";
  const int32_t nodes = tally.nodeCalls.size();
  for (int32_t node = 0; node < nodes; ++node) {
    out += "    {\"node\": " + number(node) + ", \"calls\": " + number(tally.nodeCalls.at(node)) +
           "}" + (node + 1 < nodes ? ",\n" : "\n");
  }
  out += "  ],\n";

  out += "  \"speeds\": [\n";
  for (int16_t c = 0; c < kBaudClassCount; ++c) {
    out += "    {\"class\": " + jsonString(kClassNames[c]) +
           ", \"baud\": " + number(kClassSpeeds[c]) +
           ", \"calls\": " + number(tally.baudCalls.at(c)) + "}" +
           (c + 1 < kBaudClassCount ? ",\n" : "\n");
  }
  out += "  ],\n";
  // What callsCounted has beyond the six speed counts: 100 calls with 97 in the classes gives 3.
  out += field("callsInNoSpeedClass", number(callsCounted(tally) - total));
  out += field("titleTotal", number(total));
  out += field("graphPeak", number(scale.peak));
  out += dateFields(facts.days);
  return out + "}\n";
}

}  // namespace callstats

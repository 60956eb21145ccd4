#include "run/run_config.h"

#include "textio/int16_math.h"
#include "textio/locations.h"

namespace callstats {

namespace {

// The run keeps at most one file open, always as number 1.
constexpr int16_t kFileNumber = 1;

}  // namespace

RunConfig readRunConfig(FileTable& files) {
  files.openInput(kFileNumber, Text(kConfigFileName), loc::kConfigOpen);
  RunConfig config;
  config.systemName = files.readTextField(kFileNumber, loc::kConfigSystemName);
  config.callerLogPath = files.readTextField(kFileNumber, loc::kConfigCallerLog);
  config.nodeCount = roundToInt16(files.readNumericField(kFileNumber, loc::kConfigNodeCount),
                                  loc::kConfigNodeCountRound);
  config.bulletinPath = files.readTextField(kFileNumber, loc::kConfigBulletin);
  files.closeFile(kFileNumber);
  return config;
}

}  // namespace callstats

#include "run/run_config.h"

#include "textio/core/int16_math.h"
#include "textio/core/locations.h"

namespace callstats {

RunConfig readRunConfig(FileTable& files) {
  files.openInput(kRunFileNumber, Text(kConfigFileName), loc::kConfigOpen);
  RunConfig config;
  config.systemName = files.readTextField(kRunFileNumber, loc::kConfigSystemName);
  config.callerLogPath = files.readTextField(kRunFileNumber, loc::kConfigCallerLog);
  config.nodeCount = roundToInt16(files.readNumericField(kRunFileNumber, loc::kConfigNodeCount),
                                  loc::kConfigNodeCountRound);
  config.bulletinPath = files.readTextField(kRunFileNumber, loc::kConfigBulletin);
  files.closeFile(kRunFileNumber);
  return config;
}

}  // namespace callstats

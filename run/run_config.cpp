/*
 * Reads the settings in file order through one file number, storing each as it arrives so a
 * failure leaves the earlier ones usable.
 */
#include "run/run_config.h"

#include "textio/core/int16_math.h"
#include "textio/core/locations.h"

namespace callstats {

RunConfig readRunConfig(FileTable& files) {
  RunConfig config;
  readRunConfigInto(files, config);
  return config;
}

void readRunConfigInto(FileTable& files, RunConfig& config) {
  files.openInput(kRunFileNumber, Text(kConfigFileName), loc::kConfigOpen);
  config.systemName = files.readTextField(kRunFileNumber, loc::kConfigSystemName);
  config.callerLogPath = files.readTextField(kRunFileNumber, loc::kConfigCallerLog);
  const Real nodeCount = files.readNumericField(kRunFileNumber, loc::kConfigNodeCount);
  config.nodeCount = roundToInt16(nodeCount, loc::kConfigNodeCountRound);
  config.bulletinPath = files.readTextField(kRunFileNumber, loc::kConfigBulletin);
  // An error thrown above skips this close; in a run, closeAll in runJob then closes the file.
  files.closeFile(kRunFileNumber);
}

}  // namespace callstats

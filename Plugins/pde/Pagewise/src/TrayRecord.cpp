// The one place that reads the framework's tray record.
#include "JobOptionWriter.h"

PagewiseTrays PagewiseTraysOf(const TrayViewInfo*) { return {}; }

void PagewiseRefreshTrayRecord(_PagewisePluginContextBlock*) {}

// The filter's diagnostics: quiet unless ZR_FILTER_DEBUG is set to a value
// other than "0" in its environment (cupsd.conf: SetEnv ZR_FILTER_DEBUG 1),
// then one "DEBUG:" line on standard error per line of the message.
#pragma once

void vDebugMessage(const char* message);

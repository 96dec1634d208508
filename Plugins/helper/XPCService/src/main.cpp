// HelperService: started on demand with its listening socket, serves the
// helper tool of this installation and ends after a quiet minute (the build's
// ZR_HELPER_QUIET_SECONDS).
#include <unistd.h>

#include <chrono>

#include "helper/MacNoxXPCServiceDelegate.h"
#include "xpc/Listener.h"
#include "zr_paths.h"

int main() {
    // It acts for the user who runs it, never with rights borrowed from another.
    if (getuid() != geteuid()) return 0;
    MacNoxXPCServiceDelegate delegate(ZR_HELPER_TOOL_PATH);
    auto listener = xpc::Listener::serviceListener();
    if (!listener) return 0;
    listener->setDelegate(&delegate);
    listener->setIdleTimeout(std::chrono::seconds(ZR_HELPER_QUIET_SECONDS));
    listener->resume();
    return 0;
}

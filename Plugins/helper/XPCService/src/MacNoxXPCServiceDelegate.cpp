/*
 * Serves a new connection only if its peer runs the program at toolPath_; each gets its own
 * service object and is resumed last.
 */
#include "helper/MacNoxXPCServiceDelegate.h"

#include "helper/MacNoxServiceXPC.h"

bool MacNoxXPCServiceDelegate::shouldAcceptNewConnection(xpc::Listener&, xpc::ServiceConnection& connection) {
    if (!xpc::PeerRunsProgram(connection.peer(), toolPath_)) return false;
    connection.setExportedInterface(ZRHelperProtocolInterface());
    connection.setExportedObject(std::make_shared<ZRHelperExportedObject>(std::make_shared<MacNoxServiceXPC>()));
    connection.resume();
    return true;
}

// Decides on each connection to HelperService.
#pragma once

#include <string>

#include "xpc/Listener.h"

class MacNoxXPCServiceDelegate4C1B7E20_93AF_4D62_B0E8_2F5A61C9D3E7 final : public xpc::ListenerDelegate {
public:
    // toolPath: this installation's helper tool, the only program served.
    explicit MacNoxXPCServiceDelegate4C1B7E20_93AF_4D62_B0E8_2F5A61C9D3E7(std::string toolPath)
        : toolPath_(std::move(toolPath)) {}

    // Accepts only a peer of this service's own user that runs the helper
    // tool; every other one is closed without a word.
    bool shouldAcceptNewConnection(xpc::Listener& listener, xpc::ServiceConnection& connection) override;

private:
    std::string toolPath_;
};

using MacNoxXPCServiceDelegate = MacNoxXPCServiceDelegate4C1B7E20_93AF_4D62_B0E8_2F5A61C9D3E7;

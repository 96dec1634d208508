// The session records behind ZRSession (private to the framework).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cf/Value.h"
#include "pde/PPD.h"
#include "pde/Session.h"

namespace pde {

class WaitingWindow;

class PrintSession {
public:
    std::string queueName;
    cf::Value productName;           // null: not a queue of this driver
    PPDReference ppd;                // null without a PPD
    cf::MutableDictionary printSettings;
    cf::MutableDictionary pageFormat;
    bool printed = false;
    cf::Value modelDictionary;
    cf::MutableDictionary ticketPPDMarks;  // PDECoreSetJobTicketPPDMark
    PDECoreContext context;
    Paths paths;
    UiDriver* driver = nullptr;
    std::string deviceUri;  // as set up; empty: asked of the scheduler
    std::shared_ptr<void> deviceCache;  // the device calls' own record (Device.cpp)
    std::vector<AlertRequest> alerts;
    int unansweredAlerts = 0;
};

}  // namespace pde

struct ZRSessionRecord {
    std::shared_ptr<pde::PrintSession> print;
    std::string pluginName;
    std::string resourcesDir;
    // String tables read so far: table name -> dictionaries in lookup order.
    std::map<std::string, std::vector<cf::Value>> stringTables;
    std::shared_ptr<pde::WaitingWindow> waitingWindow;  // made on first use
};

namespace pde {
// The print session of a handle, or null.
inline PrintSession* PrintOf(ZRSession session) { return session ? session->print.get() : nullptr; }
}  // namespace pde

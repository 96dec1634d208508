// The print session: one per print dialog, shared by the bundles it loads.
//
// A plug-in holds a ZRSession, an opaque handle of its own bundle on the
// shared print session; every function whose name ends in Argument takes it.
// The host (and the tests) make sessions with pde::CreatePrintSession and
// pde::CreatePluginSession; the plug-ins only receive the handle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cf/Value.h"
#include "common/PrintSettings.h"

struct ZRSessionRecord;
using ZRSession = ZRSessionRecord*;

namespace pde {

// Where the framework finds and keeps its files. Installed() gives the fixed
// system paths; tests give their own folders.
struct Paths {
    std::string userPreferencesDir;   // UserPList: <dir>/<product>/<queue>.plist
    std::string adminPreferencesDir;  // AdminPList: <dir>/<product>/<queue>.plist
    std::string customInfoDir;        // CustomInfoPList: <dir>/<product>.plist
    std::string pdePlistDir;          // the PDE property list: <dir>/<product>.plist
    std::string pictureDir;           // the product's pictures: <dir>/<product>
    std::string entryPlistPath;       // the filter customisation file: entry dictionary and encode lists
    std::string userSealKeyPath;      // the user's key for secrets at rest (0600)
    std::string adminSealKeyPath;     // the installation's key for secrets of AdminPList

    // The system's paths, the user's own below the home folder.
    static Paths Installed();
    // The paths of this process, which the functions without a session use:
    // what SetProcess gave, else Installed(). The host sets them once, before
    // any session, to the paths it gives its sessions.
    static Paths Process();
    static void SetProcess(const Paths& paths);
};

// An alert the framework asks the UI driver to answer.
struct AlertRequest {
    int32_t style = 0;
    std::string message;
    std::string informative;
    std::vector<std::string> buttons;  // in order; the first is the default button
};

class ModalRun;  // a sub-dialog running modally (pde/Dialog.h)
class WaitingRun;  // a wait being shown (pde/Waiting.h)

// Answers what a person would answer: the host scripts it, tests fake it.
class UiDriver {
public:
    virtual ~UiDriver();
    // The 0-based index of the chosen button, or -1 when there is no answer.
    virtual int answerAlert(const AlertRequest& alert) = 0;
    // A sub-dialog runs modally: act on it through run until it closes.
    // Returning while it is still open ends the run as Cancel, and the
    // framework records the error. The default does nothing.
    virtual void runModal(ModalRun& run);
    // A wait is shown: a waiting window's modal run, or a wait message. The
    // driver may press Cancel from here (wait.Cancel()); the default lets
    // the wait run to its end. waitEnded follows when it is over.
    virtual void waitShown(WaitingRun& wait);
    virtual void waitEnded(const WaitingRun& wait);
    // Shows the user where the file at path (absolute) is. The default opens
    // its folder in the desktop's file manager (xdg-open). False when not shown.
    virtual bool showFileInFolder(const std::string& path);
    // Whether the print dialog's application is the active one. Without a
    // window system it always is: the default says so.
    virtual bool applicationIsActive();
};

struct PrintSessionSetup {
    std::string queueName;
    std::string ppdPath;            // the queue's PPD; empty for a queue without one
    Paths paths;
    UiDriver* driver = nullptr;     // not owned; null answers no alert
    cf::Value printSettings;        // initial job settings (a dictionary), may be null
    std::string deviceUri;          // the queue's device URI; empty: the scheduler's for queueName
};

class PrintSession;

// Opens the PPD, reads the encode lists and the paper-type conversion.
// Never fails: what cannot be read stays empty.
std::shared_ptr<PrintSession> CreatePrintSession(const PrintSessionSetup& setup);

struct ZRSessionDeleter {
    void operator()(ZRSessionRecord* session) const;
};
using ZRSessionOwner = std::unique_ptr<ZRSessionRecord, ZRSessionDeleter>;

// A bundle's handle: pluginName names its CustomInfoPList section ("Tray"),
// resourcesDir its string tables.
ZRSessionOwner CreatePluginSession(std::shared_ptr<PrintSession> print, std::string pluginName,
                                   std::string resourcesDir);

// The alerts shown so far and how many found no answer (for the host's report).
const std::vector<AlertRequest>& SessionAlerts(ZRSession session);
int SessionUnansweredAlerts(ZRSession session);

}  // namespace pde

struct ConstraintHelpTable;  // pde/ConstraintHelp.h

// The framework's own record of the print session.
struct PDECoreContext {
    cf::Value encodeKeys;         // JobTicketEncodeType: keys stored as hexadecimal text
    cf::Value desKeys;            // JobTicketDesType
    cf::Value aesKeys;            // JobTicketAesType: enciphered with the custom key when it is on
    cf::Value convertDictionary;  // the paper-type conversion (MIBCustom of UserPList), or null
    // The constraint help tables (pde/ConstraintHelp.h); null until built.
    std::shared_ptr<const ConstraintHelpTable> constraintHelpTable;    // for the UI
    std::shared_ptr<const ConstraintHelpTable> constraintHelpTableNoUI; // without hint rules
};

// Session.
cf::Value PDECoreGetPPDProductNameArgument(ZRSession session);  // null: not a queue of this driver
cf::Value PDECoreGetPrintQueueNameArgument(ZRSession session);
cf::Value PDECoreGetPluginNameArgument(ZRSession session);
PMPrintSettings PDECoreGetPrintSettingZRDictionary(ZRSession session);  // container 1, not owned
PMPrintSettings PDECoreGetPageFormatZRDictionary(ZRSession session);    // the page format, not owned
bool PDECoreIsPrintedArgument(ZRSession session);                        // set while Print runs
void PDECoreSetPrintedArgument(ZRSession session, bool printed);
PDECoreContext* PDECoreGetContextArgument(ZRSession session);
PDECoreContext* ZRPDECoreGetContextArgument(ZRSession session);

// The dictionary kept for the print session (ModelDictionary).
cf::Value PDECoreGetModelDictionary(ZRSession session);
void PDECoreSetModelDictionary(ZRSession session, const cf::Value& dictionary);

// Whether the dialog's application is active (the UI driver's answer; true
// without a driver).
bool PDECoreIsApplicationActive(ZRSession session);

// The job ticket's PPD values that stand for no choice of the PPD, such as
// "__Custom_Profile__" for a colour profile of the driver's own. The print
// session keeps them beside the print settings: they never go with the job.
cf::Value PDECoreGetJobTicketPPDMark(ZRSession session, const std::string& key);
void PDECoreSetJobTicketPPDMark(ZRSession session, const std::string& key, const cf::Value& value);  // null: none

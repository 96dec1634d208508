/*
 * Sets up print sessions and answers the questions plug-ins ask about them. CreatePrintSession
 * gathers the queue, PPD, job ticket and settings into one PrintSession, which CreatePluginSession
 * then wraps in a handle for a plug-in. The PDECore functions reach the shared record through
 * PrintOf and fall back to a null, zero or neutral answer without one. Folder locations come from
 * Paths, either as installed or as set for the process, and a session keeps the copy given to it
 * at creation.
 */
#include "pde/Session.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "PPDFile.h"
#include "SessionRecord.h"
#include "common/CFUtilities.h"
#include "pde/JobTicket.h"
#include "common/SystemInfo.h"
#include "pde/SettingsFiles.h"
#include "zr_paths.h"

namespace pde {
namespace {

// The home folder as the system gives it: $HOME, else the user database.
std::string homeFolder() {
    // A relative or empty HOME is passed over, because the settings paths are built by appending
    // to this folder.
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return home;
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[4096];
    // getpwuid_r also returns 0 when the user has no entry, leaving found null, so both must be
    // tested.
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::string filterCustomizePath() {
    char path[4096];
    snprintf(path, sizeof path, ZR_FILTER_CUSTOMIZE_FMT, ZR_MODEL_FOLDER);
    return path;
}

}  // namespace

Paths Paths::Installed() {
    Paths p;
    std::string home = homeFolder();
    // Without a home folder both user paths stay empty, and settings calls for the user then get a
    // null path instead of one starting at the root.
    if (!home.empty()) {
        p.userPreferencesDir = home + ZR_USER_PREFS_SUBDIR;
        p.userSealKeyPath = p.userPreferencesDir + "/" ZR_SEAL_KEY_NAME;
    }
    p.adminPreferencesDir = ZR_ADMIN_PREFS_DIR;
    p.adminSealKeyPath = p.adminPreferencesDir + "/" ZR_SEAL_KEY_NAME;
    p.customInfoDir = ZR_CUSTOM_INFO_DIR;
    p.pdePlistDir = ZR_PDE_PLIST_DIR;
    p.pictureDir = ZR_PICTURE_DIR;
    p.entryPlistPath = filterCustomizePath();
    return p;
}

namespace {
std::mutex processPathsLock;
std::optional<Paths> processPaths;
}  // namespace

// Gives a copy made under the lock, so a later SetProcess cannot change it in the caller's hands.
// Until SetProcess is called, the installed paths are worked out anew on each call.
Paths Paths::Process() {
    std::lock_guard<std::mutex> hold(processPathsLock);
    return processPaths ? *processPaths : Installed();
}

// Affects later calls of Paths::Process; a print session already made goes on with the paths in
// its own record.
void Paths::SetProcess(const Paths& paths) {
    std::lock_guard<std::mutex> hold(processPathsLock);
    processPaths = paths;
}

// The defaults below let a driver leave these calls out: the run hooks do nothing and the
// application counts as active.
UiDriver::~UiDriver() = default;
void UiDriver::runModal(ModalRun&) {}
void UiDriver::waitShown(WaitingRun&) {}
void UiDriver::waitEnded(const WaitingRun&) {}
bool UiDriver::applicationIsActive() { return true; }

// The order matters: the PPD gives the product name, and the product name with the queue name
// gives the user's settings file read at the end.
std::shared_ptr<PrintSession> CreatePrintSession(const PrintSessionSetup& setup) {
    auto print = std::make_shared<PrintSession>();
    print->queueName = setup.queueName;
    print->paths = setup.paths;
    print->driver = setup.driver;
    print->deviceUri = setup.deviceUri;
    CopyIntoJobTicket(&print->printSettings, setup.printSettings);
    print->modelDictionary = cf::Value::dictionary({});  // kept by the plug-ins for the whole session

    print->ppd = OpenPPDFile(setup.ppdPath);
    // Without a PPD the product name stays null, so the user settings path further down is null
    // too and no file is read.
    if (print->ppd) print->productName = CreateProductNameCFStringFromPPD(print->ppd->get());

    // The encode lists are the filter's, so both sides agree on every key.
    cf::Value entry = ReadPropertyListNoFollow(setup.paths.entryPlistPath);
    print->context.encodeKeys = CFDictionaryGetValueWithType(entry, "JobTicketEncodeType", kZRTypeArray);
    print->context.desKeys = CFDictionaryGetValueWithType(entry, "JobTicketDesType", kZRTypeArray);
    print->context.aesKeys = CFDictionaryGetValueWithType(entry, "JobTicketAesType", kZRTypeArray);

    cf::Value queue = cf::Value::string(setup.queueName);
    // Read once, here: the conversion table in the context is the one the user's file held when
    // the session was made.
    cf::Value user = ReadUserPList(setup.paths, print->productName, queue);
    print->context.convertDictionary = CFDictionaryGetValueWithType(user, "MIBCustom", kZRTypeDictionary);
    return print;
}

// Defined here because deleting needs the complete record type, which the private header alone
// declares.
void ZRSessionDeleter::operator()(ZRSessionRecord* session) const { delete session; }

// The record shares ownership of the print session, so several plug-in sessions can work on one
// print session and it lives until the last owner lets go.
ZRSessionOwner CreatePluginSession(std::shared_ptr<PrintSession> print, std::string pluginName,
                                   std::string resourcesDir) {
    ZRSessionOwner session(new ZRSessionRecord);
    session->print = std::move(print);
    session->pluginName = std::move(pluginName);
    session->resourcesDir = std::move(resourcesDir);
    return session;
}

const std::vector<AlertRequest>& SessionAlerts(ZRSession session) {
    // A reference must refer to something even without a session, hence one empty list that lasts
    // for the whole run.
    static const std::vector<AlertRequest> none;
    PrintSession* print = PrintOf(session);
    return print ? print->alerts : none;
}

int SessionUnansweredAlerts(ZRSession session) {
    PrintSession* print = PrintOf(session);
    return print ? print->unansweredAlerts : 0;
}

}  // namespace pde

// Null means either no print session or a queue whose PPD gave no product name.
cf::Value PDECoreGetPPDProductNameArgument(ZRSession session) {
    pde::PrintSession* print = pde::PrintOf(session);
    return print ? print->productName : cf::Value();
}

cf::Value PDECoreGetPrintQueueNameArgument(ZRSession session) {
    pde::PrintSession* print = pde::PrintOf(session);
    return print ? cf::Value::string(print->queueName) : cf::Value();
}

// The name belongs to the plug-in's own record, not to the shared print session, so PrintOf is not
// asked.
cf::Value PDECoreGetPluginNameArgument(ZRSession session) {
    if (!session || session->pluginName.empty()) return {};
    return cf::Value::string(session->pluginName);
}

// Points into the print session, which keeps ownership: changes show at once to other plug-ins of
// the same session, and the pointer must not outlive it.
PMPrintSettings PDECoreGetPrintSettingZRDictionary(ZRSession session) {
    pde::PrintSession* print = pde::PrintOf(session);
    return print ? &print->printSettings : nullptr;
}

PMPrintSettings PDECoreGetPageFormatZRDictionary(ZRSession session) {
    pde::PrintSession* print = pde::PrintOf(session);
    return print ? &print->pageFormat : nullptr;
}

bool PDECoreIsPrintedArgument(ZRSession session) {
    pde::PrintSession* print = pde::PrintOf(session);
    return print && print->printed;
}

void PDECoreSetPrintedArgument(ZRSession session, bool printed) {
    if (pde::PrintSession* print = pde::PrintOf(session)) print->printed = printed;
}

// Lends the session's own context in the same way, so the caller must not free it.
PDECoreContext* PDECoreGetContextArgument(ZRSession session) {
    pde::PrintSession* print = pde::PrintOf(session);
    return print ? &print->context : nullptr;
}

PDECoreContext* ZRPDECoreGetContextArgument(ZRSession session) { return PDECoreGetContextArgument(session); }

cf::Value PDECoreGetModelDictionary(ZRSession session) {
    pde::PrintSession* print = pde::PrintOf(session);
    return print ? print->modelDictionary : cf::Value();
}

void PDECoreSetModelDictionary(ZRSession session, const cf::Value& dictionary) {
    pde::PrintSession* print = pde::PrintOf(session);
    // Anything but a dictionary clears the model to null, which differs from the empty dictionary
    // a new session starts with.
    if (print) print->modelDictionary = dictionary.is(cf::Type::Dictionary) ? dictionary : cf::Value();
}

bool PDECoreIsApplicationActive(ZRSession session) {
    pde::PrintSession* print = pde::PrintOf(session);
    // With no session or no driver there is nobody to ask, and the answer is true.
    return !print || !print->driver || print->driver->applicationIsActive();
}

cf::Value PDECoreGetJobTicketPPDMark(ZRSession session, const std::string& key) {
    pde::PrintSession* print = pde::PrintOf(session);
    return print ? print->ticketPPDMarks.get(key) : cf::Value();
}

void PDECoreSetJobTicketPPDMark(ZRSession session, const std::string& key, const cf::Value& value) {
    pde::PrintSession* print = pde::PrintOf(session);
    if (!print) return;
    // A value that is not a string, null included, takes the mark away, so setting null is the way
    // to clear one.
    if (value.is(cf::Type::String)) print->ticketPPDMarks.set(key, value);
    else print->ticketPPDMarks.remove(key);
}

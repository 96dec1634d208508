/*
 * Builds the callbacks through which the web-service client reaches the queue's address, the
 * administrator settings and the view's alerts.
 */
#include "OutputQuillet.h"

#include "pde/Device.h"
#include "pde/ProductPlist.h"
#include "pde/SettingsFiles.h"
#include "pde/Views.h"

QLTFrontEndContext OutputQuilletContext(ZRSession session, pde::PDEView* view) {
    QLTFrontEndContext context;
    cf::Value quillet = PDECoreCopyPDEPlistDictionaryArgument(session).get("Quillet");
    if (quillet.is(cf::Type::Dictionary)) context.quillet = quillet;
    // An empty address counts as none, so the client never receives an empty string.
    context.copyConnectionAddress = [session]() -> std::optional<std::string> {
        cf::Value address = CopyIPAddressLpdOrBonjour(session, GetConnectionType(session));
        if (const std::string* text = address.asString(); text && !text->empty()) return *text;
        return std::nullopt;
    };
    context.adminPList.copyDictionary = [session]() -> std::optional<cf::MutableDictionary> {
        ZRSettingsOwner admin = CreateAdminPlistZRDictionary(session);
        if (!admin) return std::nullopt;
        return *admin;
    };
    // The write call takes a pointer to a mutable dictionary, hence the local one built from the
    // argument.
    context.adminPList.writeDictionary = [session](const cf::Value& dictionary) {
        cf::MutableDictionary admin(dictionary);
        return WriteAdminPlistDictionaryArgument(session, &admin);
    };
    // The view is captured as a bare pointer and must outlive the context; with a null view no
    // alert appears.
    context.showSimpleAlert = [view](const char* alertKey) {
        if (view) view->SpShowAlertAndSetAppDelegate(view->SpLocalizedString(cf::Value::string(alertKey)), cf::Value(),
                                                     cf::Value());
    };
    return context;
}

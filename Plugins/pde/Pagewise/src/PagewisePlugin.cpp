/*
 * Connects the Pagewise panel to the print dialog framework: it names the plugin, registers the
 * main pane with its sub-windows, sets up the shared context and takes part at print time.
 * CMInitialize hands out the address of myContext, the block the plugin goes on using itself.
 * CMShouldPrint refreshes the tray record, lets the main pane ask its questions and then has both
 * ListEdit objects save their values into the print settings. CMTerminate empties the list tables
 * in the context.
 */
#include <new>

#include "pagewise/JobOptionWriter.h"
#include "pagewise/ListStore.h"
#include "Pagewise.h"
#include "common/CFUtilities.h"
#include "pde/ConstraintHelp.h"
#include "pde/JobTicket.h"
#include "pde/Localization.h"
#include "pde/SettingsFiles.h"

cf::Value PagewiseMainPlugin::CMPluginName() { return cf::Value::string(PAGEWISE_CLASS("PagewisePlugin")); }
cf::Value PagewiseMainPlugin::CMCommViewName() { return cf::Value::string(PAGEWISE_CLASS("PagewiseCoreView")); }

cf::Value PagewisePlugin::CMNibName() { return cf::Value::string("Pagewise"); }
cf::Value PagewisePlugin::CMPluginName() { return cf::Value::string("Pagewise"); }
cf::Value PagewisePlugin::CMPanelKind() { return cf::Value::string("jp.zr-VELORAN.print.pde.48Q-5t.Pagewise"); }

std::unique_ptr<cf::MutableArray> PagewisePlugin::CMSupportedPPDOptionKeys() {
    std::unique_ptr<cf::MutableArray> keys(new (std::nothrow) cf::MutableArray());
    if (!keys) return nullptr;
    for (const char* key : {"PP-PrintType", "PP-InputSlot", "PP-PunchSet", "PP-PunchOption", "PP-PunchOptOff",
                            "PP-IndexPrint", "PP-TabPosition", "PP-TextOnTab", "PP-StapleSet", "PP-StapleOption",
                            "PP-StapleOptOff", "PP-FinishStapling", "PagewiseSetting"})
        CoArrayAddObject(keys.get(), key);
    return keys;
}

void PagewisePlugin::CMDefinePaneKind() {
    const PaneTableEntry table[] = {
        {"Main", "1M", oPagewise1M, kPaneTypePane},
        {"ListEdit", "1M", oListEdit, kPaneTypeSubWindow},
        {"ListEdit", "2M", oListEdit2M, kPaneTypeSubWindow},
        {"Punch", "1M", oPunch, kPaneTypeSubWindow},
        {"Staple", "1M", oStaple, kPaneTypeSubWindow},
        {nullptr, nullptr, oDetailInfo, kPaneTypeDetailView},
    };
    // The size is passed in bytes, not in rows.
    SpSetPaneTable(table, sizeof table);
}

void* PagewisePlugin::CMInitialize() {
    PagewiseContextInitialize(&myContext, SpZRSession());
    PDECoreCreateCSTHelpTableArgument(myContext.ZRSession, false);  // kept when the framework built it
    return &myContext;
}

bool PagewisePlugin::CMShouldPrint() {
    auto* pane = dynamic_cast<PagewiseMain1M*>(oPagewise1M.get());
    PagewiseRefreshTrayRecord(&myContext);
    // A pane never shown takes the job's setting and list first: the question at Print is about what prints.
    bool jobSays = true;
    if (pane && !pane->mShown) {
        cf::Value setting;
        // A result of 0 means the job's setting was read. If it was not, the pane keeps its state
        // and still answers, but nothing is written below.
        jobSays = PDECustomGetJobTicketPPDDict(myContext.ZRSession, "PagewiseSetting", &setting) == 0;
        if (jobSays) {
            // Set before the pane is asked, because its CMShouldPrint asks nothing while this flag
            // is off. Only a string equal to True, in any letter case, turns it on.
            myContext.listEditEnableOverall =
                setting.is(cf::Type::String) && PagewiseEqualNoCase(*setting.asString(), "True") ? 1 : 0;
            pane->postRestoreValues();
        }
    }
    bool answer = pane ? pane->CMShouldPrint() : true;
    if (!jobSays) return answer;
    PMPrintSettings settings = PDECoreGetPrintSettingZRDictionary(myContext.ZRSession);
    if (!settings) return answer;
    // The numbered options are written whatever the pane answers.
    if (oListEdit) oListEdit->saveValues(settings, 1);
    if (oListEdit2M) oListEdit2M->saveValues(settings, 1);
    return answer;
}

void PagewisePlugin::CMTerminate() {
    myContext.listEditDialogPaperViewTable.reset();
    // Swapping with an empty container also gives up the storage, which clear() would usually
    // keep.
    for (ListRows& rows : myContext.listEditDialogDetailListTable) ListRows().swap(rows);
    std::vector<_ListMainTable>().swap(myContext.mainDialogListNameTable);
}

void PagewisePlugin::CMReleasePluginOutlet() {
    oDetailInfo.release();
    oListEdit.release();
    oListEdit2M.release();
    oPagewise1M.release();
    oPunch.release();
    oStaple.release();
}

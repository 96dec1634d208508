/*
 * Describes the two cover panes to the framework through tables. For each pane, one table ties
 * controls to IDs and PPD keywords, a second lists the keywords with the same IDs, and a third
 * gives the summary lines by ID. The control ID is the link between them, so a control that is
 * added or renumbered has to be changed in all tables that name it. The tables end with a row
 * whose ID is 0. Apart from building the control table and indenting summary labels, the methods
 * just hand these tables out.
 */
#include "Cover.h"

namespace {

// The IDs and keywords have to agree with the rows in CoverMain1MP::CMMakeCTLtable(). Icons and
// separators are left out. The last row, with ID 0, ends the table.
constexpr _KEYTABLE_UICST_PPD SetupPPDKeyTableCoverMain1MP[] = {
    {"FrontCoverPage", 1002, nullptr},   {"FrontCoverOption", 1003, nullptr}, {"FrontCoverTray", 1004, nullptr},
    {"BackCoverPage", 1005, nullptr},    {"BackCoverOption", 1006, nullptr},  {"BackCoverTray", 1007, nullptr},
    {"PIFrontCoverPage", 1008, nullptr}, {"PIFrontCoverTray", 1009, nullptr}, {"PIBackCoverPage", 1010, nullptr},
    {"PIBackCoverTray", 1011, nullptr},  {"OHPInterleave", 1202, nullptr},    {"OHPInterOption", 1203, nullptr},
    {"OHPOpTray", 1204, nullptr},        {"", 0, nullptr},
};

// The same keywords as the first six rows above, under the IDs of the other pane.
constexpr _KEYTABLE_UICST_PPD SetupPPDKeyTableCoverMain2MP[] = {
    {"FrontCoverPage", 2002, nullptr}, {"FrontCoverOption", 2003, nullptr}, {"FrontCoverTray", 2004, nullptr},
    {"BackCoverPage", 2005, nullptr},  {"BackCoverOption", 2006, nullptr},  {"BackCoverTray", 2007, nullptr},
    {"", 0, nullptr},
};

// Order matters here: "CoverMP_Tray" and "CoverMP_Setting" are used several times, and only the
// check-box line above tells the reader which cover they belong to. The last column is 0 for
// check-box rows and 1 for the rows that depend on them.
constexpr _SummaryKeyTable kSummaryKeyTable1MP[] = {
    {1002, "CoverMP_FrontCoverPage", 0}, {1003, "CoverMP_Setting", 1},      {1004, "CoverMP_Tray", 1},
    {1005, "CoverMP_BackCoverPage", 0},  {1006, "CoverMP_Setting", 1},      {1007, "CoverMP_Tray", 1},
    {1008, "CoverMP_PIFrontCover", 0},   {1009, "CoverMP_Tray", 1},         {1010, "CoverMP_PIbackCover", 0},
    {1011, "CoverMP_Tray", 1},           {1202, "CoverMP_Transparency", 0}, {1203, "CoverMP_Setting", 1},
    {1204, "CoverMP_Tray", 1},           {0, nullptr, 0},
};

// The last column is 0 throughout, unlike in the table for the other pane.
constexpr _SummaryKeyTable kSummaryKeyTable2MP[] = {
    {2002, "Cover2MP_FrontCoverPage", 0}, {2003, "Cover2MP_Setting", 0}, {2004, "Cover2MP_Tray", 0},
    {2005, "Cover2MP_BackCoverPage", 0},  {2006, "Cover2MP_Setting", 0}, {2007, "Cover2MP_Tray", 0},
    {0, nullptr, 0},
};

// Looks for the row with control ID 0, so a table without one would be read past its end.
constexpr int32_t rowCount(const _KEYTABLE_UICST_PPD* table) {
    // Starting at 1 makes the closing row count too: 13 keywords give 14 for the first table, and
    // 6 give 7 for the second.
    int32_t n = 1;
    while (table[n - 1].controlID != 0) ++n;
    return n;
}

}  // namespace

void CoverMain1MP::CMMakeCTLtable() {
    // Built on each call, because the outlets have their controls only once the nib is loaded.
    // Rows with a null keyword are icons, which belong to no PPD option. Rows 1002 to 1011 and
    // 1202 to 1204 repeat the pairs of the key table.
    const ControlTableEntry table[] = {
        {1002, oMainMPFrontCheckBox, kControlKindCheckBox, "FrontCoverPage"},
        {1003, oMainMPFrontSetChoiceList, kControlKindPopupButton, "FrontCoverOption"},
        {1004, oMainMPFrontTrayChoiceList, kControlKindPopupButton, "FrontCoverTray"},
        {1100, oMainMPFrontBoxIcon, kControlKindIcon, nullptr},
        {1101, oMainMPFrontCoverListIcon, kControlKindIcon, nullptr},
        {1102, oMainMPFrontTrayListIcon, kControlKindIcon, nullptr},
        {1005, oMainMPBackCheckBox, kControlKindCheckBox, "BackCoverPage"},
        {1006, oMainMPBackSetChoiceList, kControlKindPopupButton, "BackCoverOption"},
        {1007, oMainMPBackTrayChoiceList, kControlKindPopupButton, "BackCoverTray"},
        {1103, oMainMPBackBoxIcon, kControlKindIcon, nullptr},
        {1104, oMainMPBackCoverListIcon, kControlKindIcon, nullptr},
        {1105, oMainMPBackTrayListIcon, kControlKindIcon, nullptr},
        {1008, oMainMPPIFrontCheckBox, kControlKindCheckBox, "PIFrontCoverPage"},
        {1009, oMainMPPIFrontTrayChoiceList, kControlKindPopupButton, "PIFrontCoverTray"},
        {1106, oMainMPPIFrontBoxIcon, kControlKindIcon, nullptr},
        {1107, oMainMPPIFrontTrayListIcon, kControlKindIcon, nullptr},
        {1010, oMainMPPIBackCheckBox, kControlKindCheckBox, "PIBackCoverPage"},
        {1011, oMainMPPIBackTrayChoiceList, kControlKindPopupButton, "PIBackCoverTray"},
        {1108, oMainMPPIBackBoxIcon, kControlKindIcon, nullptr},
        {1109, oMainMPPIBackTrayListIcon, kControlKindIcon, nullptr},
        {1202, oMainMPTransparencyCheckBox, kControlKindCheckBox, "OHPInterleave"},
        {1203, oMainMPTransparencySetChoiceList, kControlKindPopupButton, "OHPInterOption"},
        {1204, oMainMPTransparencyTrayChoiceList, kControlKindPopupButton, "OHPOpTray"},
        {1300, oMainMPTransparencyBoxIcon, kControlKindIcon, nullptr},
        {1301, oMainMPTransparencyListIcon, kControlKindIcon, nullptr},
        {1302, oMainMPTransparencyTrayListIcon, kControlKindIcon, nullptr},
        {1500, oMainMPTabCoverSepartor, kControlKindSeparator, "TabCoverSeparator"},
        {1501, oMainMPTabInsertSepartor, kControlKindSeparator, "TabInsertSeparator"},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table);
}

const _KEYTABLE_UICST_PPD* CoverMain1MP::CMPPDKeyTable(int32_t* count) {
    // A caller that wants only the table may pass null for the count.
    if (count) *count = rowCount(SetupPPDKeyTableCoverMain1MP);
    return SetupPPDKeyTableCoverMain1MP;
}

const _SummaryKeyTable* CoverMain1MP::CMSummaryTable() { return kSummaryKeyTable1MP; }

// The setting and tray lines stand indented under their check-box line:
// the framework has just appended this row's label last.
void CoverMain1MP::CMSummary(const _SummaryKeyTable&, cf::MutableArray* labels, cf::MutableArray*, bool) {
    // With an empty list, count() - 1 would not be a valid index.
    if (!labels || labels->count() == 0) return;
    // Held by value because the entry is removed below, while text still points to its string.
    cf::Value last = labels->at(labels->count() - 1);
    const std::string* text = last.asString();
    labels->remove(labels->count() - 1);
    // Removing and appending puts the new label in the old one's place, so labels and values still
    // match by position. "Tray" becomes "    Tray"; a label that is not text becomes four spaces.
    labels->append(cf::Value::string("    " + (text ? *text : std::string())));
}

// This is a key and not the text shown. Both panes return the same one, so they share a title.
cf::Value CoverMain1MP::CMPanelName_UnLocalizedKey() { return cf::Value::string("Cover_Title"); }

void CoverMain2MP::CMMakeCTLtable() {
    // The pane's icon outlets have no rows here, so only the six working controls get an ID.
    const ControlTableEntry table[] = {
        {2002, oMain2MPFrontCheckBox, kControlKindCheckBox, "FrontCoverPage"},
        {2003, oMain2MPFrontSetChoiceList, kControlKindPopupButton, "FrontCoverOption"},
        {2004, oMain2MPFrontTrayChoiceList, kControlKindPopupButton, "FrontCoverTray"},
        {2005, oMain2MPBackCheckBox, kControlKindCheckBox, "BackCoverPage"},
        {2006, oMain2MPBackSetChoiceList, kControlKindPopupButton, "BackCoverOption"},
        {2007, oMain2MPBackTrayChoiceList, kControlKindPopupButton, "BackCoverTray"},
        {0, nullptr, 0, nullptr},
    };
    mCTLtableRef = SpInitControls(table);
}

const _KEYTABLE_UICST_PPD* CoverMain2MP::CMPPDKeyTable(int32_t* count) {
    // Gives 7: six keywords and the closing row.
    if (count) *count = rowCount(SetupPPDKeyTableCoverMain2MP);
    return SetupPPDKeyTableCoverMain2MP;
}

const _SummaryKeyTable* CoverMain2MP::CMSummaryTable() { return kSummaryKeyTable2MP; }

cf::Value CoverMain2MP::CMPanelName_UnLocalizedKey() { return cf::Value::string("Cover_Title"); }

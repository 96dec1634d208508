// The PPD key tables of the panes: each bound control with the controls that
// go with it (its label, a group box). The 3M family also names the quality
// sheets' controls, so the PPD's constraints reach them.
#include "TonalityTables.h"

namespace {
// Each kIDs array lists the controls related to one row, and the kRel after it pairs the array
// with its length. The length is typed by hand, and a number larger than the array would send a
// reader past its end. Both have static storage, so the pointers kept in the table rows stay valid
// for as long as the bundle is loaded.
constexpr int32_t kIDs1000[] = {1000};
constexpr _ST_RELATED_ID kRel1000 = {1, kIDs1000};
constexpr int32_t kIDs1002[] = {1002};
constexpr _ST_RELATED_ID kRel1002 = {1, kIDs1002};
constexpr int32_t kIDs1014[] = {1014};
constexpr _ST_RELATED_ID kRel1014 = {1, kIDs1014};
// The 3000 range is grouped by hundreds: 32xx for text, 33xx for photos and 34xx for graphics. A
// related ID is one below its control, so 3202 goes with 3201 and 3404 with 3403.
constexpr int32_t kIDs3201[] = {3201};
constexpr _ST_RELATED_ID kRel3201 = {1, kIDs3201};
constexpr int32_t kIDs3203[] = {3203};
constexpr _ST_RELATED_ID kRel3203 = {1, kIDs3203};
constexpr int32_t kIDs3205[] = {3205};
constexpr _ST_RELATED_ID kRel3205 = {1, kIDs3205};
constexpr int32_t kIDs3301[] = {3301};
constexpr _ST_RELATED_ID kRel3301 = {1, kIDs3301};
constexpr int32_t kIDs3303[] = {3303};
constexpr _ST_RELATED_ID kRel3303 = {1, kIDs3303};
constexpr int32_t kIDs3305[] = {3305};
constexpr _ST_RELATED_ID kRel3305 = {1, kIDs3305};
constexpr int32_t kIDs3307[] = {3307};
constexpr _ST_RELATED_ID kRel3307 = {1, kIDs3307};
constexpr int32_t kIDs3401[] = {3401};
constexpr _ST_RELATED_ID kRel3401 = {1, kIDs3401};
constexpr int32_t kIDs3403[] = {3403};
constexpr _ST_RELATED_ID kRel3403 = {1, kIDs3403};
// The 4000 range follows the same grouping, with 43xx added for simulation. The text run jumps
// from 4005 to 4009, as 6005 to 6009 does below, so the IDs cannot be generated by counting in
// twos.
constexpr int32_t kIDs4001[] = {4001};
constexpr _ST_RELATED_ID kRel4001 = {1, kIDs4001};
constexpr int32_t kIDs4003[] = {4003};
constexpr _ST_RELATED_ID kRel4003 = {1, kIDs4003};
constexpr int32_t kIDs4005[] = {4005};
constexpr _ST_RELATED_ID kRel4005 = {1, kIDs4005};
constexpr int32_t kIDs4009[] = {4009};
constexpr _ST_RELATED_ID kRel4009 = {1, kIDs4009};
constexpr int32_t kIDs4011[] = {4011};
constexpr _ST_RELATED_ID kRel4011 = {1, kIDs4011};
constexpr int32_t kIDs4101[] = {4101};
constexpr _ST_RELATED_ID kRel4101 = {1, kIDs4101};
constexpr int32_t kIDs4103[] = {4103};
constexpr _ST_RELATED_ID kRel4103 = {1, kIDs4103};
constexpr int32_t kIDs4105[] = {4105};
constexpr _ST_RELATED_ID kRel4105 = {1, kIDs4105};
constexpr int32_t kIDs4107[] = {4107};
constexpr _ST_RELATED_ID kRel4107 = {1, kIDs4107};
constexpr int32_t kIDs4109[] = {4109};
constexpr _ST_RELATED_ID kRel4109 = {1, kIDs4109};
constexpr int32_t kIDs4111[] = {4111};
constexpr _ST_RELATED_ID kRel4111 = {1, kIDs4111};
// Graphics need four related IDs here but six in the 6000 range, so the two ranges do not line up
// in this group: 4205 belongs to GraphicSourceProfile, while 6205 belongs to GraphicScreen.
constexpr int32_t kIDs4201[] = {4201};
constexpr _ST_RELATED_ID kRel4201 = {1, kIDs4201};
constexpr int32_t kIDs4203[] = {4203};
constexpr _ST_RELATED_ID kRel4203 = {1, kIDs4203};
constexpr int32_t kIDs4205[] = {4205};
constexpr _ST_RELATED_ID kRel4205 = {1, kIDs4205};
constexpr int32_t kIDs4207[] = {4207};
constexpr _ST_RELATED_ID kRel4207 = {1, kIDs4207};
// Has two related controls, so the length is 2: 4301, one below its control 4302 as usual, and
// 4300 as well. Whatever is applied to the related controls of SimulationProfile therefore reaches
// both.
constexpr int32_t kIDs4301_4300[] = {4301, 4300};
constexpr _ST_RELATED_ID kRel4301_4300 = {2, kIDs4301_4300};
constexpr int32_t kIDs4303[] = {4303};
constexpr _ST_RELATED_ID kRel4303 = {1, kIDs4303};
// Text and photo entries repeat the 4000 range with 2000 added, for example 4111 and 6111.
constexpr int32_t kIDs6001[] = {6001};
constexpr _ST_RELATED_ID kRel6001 = {1, kIDs6001};
constexpr int32_t kIDs6003[] = {6003};
constexpr _ST_RELATED_ID kRel6003 = {1, kIDs6003};
constexpr int32_t kIDs6005[] = {6005};
constexpr _ST_RELATED_ID kRel6005 = {1, kIDs6005};
constexpr int32_t kIDs6009[] = {6009};
constexpr _ST_RELATED_ID kRel6009 = {1, kIDs6009};
constexpr int32_t kIDs6011[] = {6011};
constexpr _ST_RELATED_ID kRel6011 = {1, kIDs6011};
constexpr int32_t kIDs6101[] = {6101};
constexpr _ST_RELATED_ID kRel6101 = {1, kIDs6101};
constexpr int32_t kIDs6103[] = {6103};
constexpr _ST_RELATED_ID kRel6103 = {1, kIDs6103};
constexpr int32_t kIDs6105[] = {6105};
constexpr _ST_RELATED_ID kRel6105 = {1, kIDs6105};
constexpr int32_t kIDs6107[] = {6107};
constexpr _ST_RELATED_ID kRel6107 = {1, kIDs6107};
constexpr int32_t kIDs6109[] = {6109};
constexpr _ST_RELATED_ID kRel6109 = {1, kIDs6109};
constexpr int32_t kIDs6111[] = {6111};
constexpr _ST_RELATED_ID kRel6111 = {1, kIDs6111};
// Six entries for graphics, 6201 to 6211. Source and destination profile come last, at 6209 and
// 6211, after colour matching, pure black, screen and smoothing.
constexpr int32_t kIDs6201[] = {6201};
constexpr _ST_RELATED_ID kRel6201 = {1, kIDs6201};
constexpr int32_t kIDs6203[] = {6203};
constexpr _ST_RELATED_ID kRel6203 = {1, kIDs6203};
constexpr int32_t kIDs6205[] = {6205};
constexpr _ST_RELATED_ID kRel6205 = {1, kIDs6205};
constexpr int32_t kIDs6207[] = {6207};
constexpr _ST_RELATED_ID kRel6207 = {1, kIDs6207};
constexpr int32_t kIDs6209[] = {6209};
constexpr _ST_RELATED_ID kRel6209 = {1, kIDs6209};
constexpr int32_t kIDs6211[] = {6211};
constexpr _ST_RELATED_ID kRel6211 = {1, kIDs6211};
// The counterpart of kIDs4301_4300: control 6302 also brings two related controls.
constexpr int32_t kIDs6301_6300[] = {6301, 6300};
constexpr _ST_RELATED_ID kRel6301_6300 = {2, kIDs6301_6300};
constexpr int32_t kIDs6303[] = {6303};
constexpr _ST_RELATED_ID kRel6303 = {1, kIDs6303};
// The 7000 range covers only screen and smoothing settings. The 3M and 4M tables use it; the 5M
// table uses the 8000 range in its place.
constexpr int32_t kIDs7001[] = {7001};
constexpr _ST_RELATED_ID kRel7001 = {1, kIDs7001};
constexpr int32_t kIDs7101[] = {7101};
constexpr _ST_RELATED_ID kRel7101 = {1, kIDs7101};
constexpr int32_t kIDs7103[] = {7103};
constexpr _ST_RELATED_ID kRel7103 = {1, kIDs7103};
constexpr int32_t kIDs7201[] = {7201};
constexpr _ST_RELATED_ID kRel7201 = {1, kIDs7201};
constexpr int32_t kIDs7203[] = {7203};
constexpr _ST_RELATED_ID kRel7203 = {1, kIDs7203};
// Resolution is control 1523 in both 4M and 5M, but its related control differs: 1521 in 4M and
// 1520 in 5M. Neither is one below the control, so the usual numbering does not help here.
constexpr int32_t kIDs1521[] = {1521};
constexpr _ST_RELATED_ID kRel1521 = {1, kIDs1521};
constexpr int32_t kIDs1520[] = {1520};
constexpr _ST_RELATED_ID kRel1520 = {1, kIDs1520};
// Mirrors the 7000 entries with 1000 added, so 7103 becomes 8103. Only the 5M table refers to
// these.
constexpr int32_t kIDs8001[] = {8001};
constexpr _ST_RELATED_ID kRel8001 = {1, kIDs8001};
constexpr int32_t kIDs8101[] = {8101};
constexpr _ST_RELATED_ID kRel8101 = {1, kIDs8101};
constexpr int32_t kIDs8103[] = {8103};
constexpr _ST_RELATED_ID kRel8103 = {1, kIDs8103};
constexpr int32_t kIDs8201[] = {8201};
constexpr _ST_RELATED_ID kRel8201 = {1, kIDs8201};
constexpr int32_t kIDs8203[] = {8203};
constexpr _ST_RELATED_ID kRel8203 = {1, kIDs8203};

}  // namespace

// A key can occur several times, once for each sheet that offers it: TextColorMatching belongs to
// 3202, 4002 and 6002, and TextScreen also to 7002. A search by key that stops at the first row
// would miss the others, whereas a control ID occurs once. Rows with nullptr have no related
// control. The last row, with ID 0, closes the table.
const _KEYTABLE_UICST_PPD SetupPPDKeyTableImageMain3M[] = {
    {"SelectColor", 1001, &kRel1000},
    {"OriginalImageType", 1003, &kRel1002},
    {"GlossyMode", 1004, nullptr},
    {"TonerSave", 1010, nullptr},
    {"Point4Character", 1011, nullptr},
    {"DiminBarcode", 1012, nullptr},
    {"AutoTrapping", 1013, nullptr},
    {"BlackOverPrint", 1015, &kRel1014},
    {"TextColorMatching", 3202, &kRel3201},
    {"TextPureBlack", 3204, &kRel3203},
    {"TextScreen", 3206, &kRel3205},
    {"PhotoColorMatching", 3302, &kRel3301},
    {"PhotoPureBlack", 3304, &kRel3303},
    {"PhotoScreen", 3306, &kRel3305},
    {"PhotoSmoothing", 3308, &kRel3307},
    {"GraphicColorSetting", 3402, &kRel3401},
    {"GraphicSmoothing", 3404, &kRel3403},
    {"TextColorMatching", 4002, &kRel4001},
    {"TextPureBlack", 4004, &kRel4003},
    {"TextScreen", 4006, &kRel4005},
    {"TextSourceProfile", 4010, &kRel4009},
    {"TextDestinationProfile", 4012, &kRel4011},
    {"PhotoColorMatching", 4102, &kRel4101},
    {"PhotoPureBlack", 4104, &kRel4103},
    {"PhotoScreen", 4106, &kRel4105},
    {"PhotoSmoothing", 4108, &kRel4107},
    {"PhotoSourceProfile", 4110, &kRel4109},
    {"PhotoDestinationProfile", 4112, &kRel4111},
    {"GraphicColorSetting", 4202, &kRel4201},
    {"GraphicSmoothing", 4204, &kRel4203},
    {"GraphicSourceProfile", 4206, &kRel4205},
    {"GraphicDestinationProfile", 4208, &kRel4207},
    {"SimulationProfile", 4302, &kRel4301_4300},
    {"SimGrayTreatment", 4304, &kRel4303},
    {"SimMatchPaperColor", 4305, nullptr},
    {"DownLoad", 4501, nullptr},
    {"ManageProfile", 4502, nullptr},
    {"TextColorMatching", 6002, &kRel6001},
    {"TextPureBlack", 6004, &kRel6003},
    {"TextScreen", 6006, &kRel6005},
    {"TextSourceProfile", 6010, &kRel6009},
    {"TextDestinationProfile", 6012, &kRel6011},
    {"PhotoColorMatching", 6102, &kRel6101},
    {"PhotoPureBlack", 6104, &kRel6103},
    {"PhotoScreen", 6106, &kRel6105},
    {"PhotoSmoothing", 6108, &kRel6107},
    {"PhotoSourceProfile", 6110, &kRel6109},
    {"PhotoDestinationProfile", 6112, &kRel6111},
    {"GraphicColorMatching", 6202, &kRel6201},
    {"GraphicPureBlack", 6204, &kRel6203},
    {"GraphicScreen", 6206, &kRel6205},
    {"GraphicSmoothing", 6208, &kRel6207},
    {"GraphicSourceProfile", 6210, &kRel6209},
    {"GraphicDestinationProfile", 6212, &kRel6211},
    {"SimulationProfile", 6302, &kRel6301_6300},
    {"SimGrayTreatment", 6304, &kRel6303},
    {"SimMatchPaperColor", 6305, nullptr},
    {"DownLoad", 6501, nullptr},
    {"ManageProfile", 6502, nullptr},
    {"TextScreen", 7002, &kRel7001},
    {"PhotoScreen", 7102, &kRel7101},
    {"PhotoSmoothing", 7104, &kRel7103},
    {"GraphicScreen", 7202, &kRel7201},
    {"GraphicSmoothing", 7204, &kRel7203},
    {"", 0, nullptr},
};
// Counts the closing row too: 8 pane rows, 9 in the 3000 range, 20 in the 4000 range, 22 in the
// 6000 range and 5 in the 7000 range make 64, plus 1. It is a literal, so adding or removing a row
// means changing it by hand.
const int32_t SetupPPDKeyTableImageMain3MCount = 65;

// The 3M rows with Resolution placed before them. Nothing is shared between the tables, so a new
// control on the 3000, 4000 or 6000 sheets has to be entered in the 3M, 4M and 5M tables alike, or
// the panes will treat it differently.
const _KEYTABLE_UICST_PPD SetupPPDKeyTableImageMain4M[] = {
    {"Resolution", 1523, &kRel1521},
    {"SelectColor", 1001, &kRel1000},
    {"OriginalImageType", 1003, &kRel1002},
    {"GlossyMode", 1004, nullptr},
    {"TonerSave", 1010, nullptr},
    {"Point4Character", 1011, nullptr},
    {"DiminBarcode", 1012, nullptr},
    {"AutoTrapping", 1013, nullptr},
    {"BlackOverPrint", 1015, &kRel1014},
    {"TextColorMatching", 3202, &kRel3201},
    {"TextPureBlack", 3204, &kRel3203},
    {"TextScreen", 3206, &kRel3205},
    {"PhotoColorMatching", 3302, &kRel3301},
    {"PhotoPureBlack", 3304, &kRel3303},
    {"PhotoScreen", 3306, &kRel3305},
    {"PhotoSmoothing", 3308, &kRel3307},
    {"GraphicColorSetting", 3402, &kRel3401},
    {"GraphicSmoothing", 3404, &kRel3403},
    {"TextColorMatching", 4002, &kRel4001},
    {"TextPureBlack", 4004, &kRel4003},
    {"TextScreen", 4006, &kRel4005},
    {"TextSourceProfile", 4010, &kRel4009},
    {"TextDestinationProfile", 4012, &kRel4011},
    {"PhotoColorMatching", 4102, &kRel4101},
    {"PhotoPureBlack", 4104, &kRel4103},
    {"PhotoScreen", 4106, &kRel4105},
    {"PhotoSmoothing", 4108, &kRel4107},
    {"PhotoSourceProfile", 4110, &kRel4109},
    {"PhotoDestinationProfile", 4112, &kRel4111},
    {"GraphicColorSetting", 4202, &kRel4201},
    {"GraphicSmoothing", 4204, &kRel4203},
    {"GraphicSourceProfile", 4206, &kRel4205},
    {"GraphicDestinationProfile", 4208, &kRel4207},
    {"SimulationProfile", 4302, &kRel4301_4300},
    {"SimGrayTreatment", 4304, &kRel4303},
    {"SimMatchPaperColor", 4305, nullptr},
    {"DownLoad", 4501, nullptr},
    {"ManageProfile", 4502, nullptr},
    {"TextColorMatching", 6002, &kRel6001},
    {"TextPureBlack", 6004, &kRel6003},
    {"TextScreen", 6006, &kRel6005},
    {"TextSourceProfile", 6010, &kRel6009},
    {"TextDestinationProfile", 6012, &kRel6011},
    {"PhotoColorMatching", 6102, &kRel6101},
    {"PhotoPureBlack", 6104, &kRel6103},
    {"PhotoScreen", 6106, &kRel6105},
    {"PhotoSmoothing", 6108, &kRel6107},
    {"PhotoSourceProfile", 6110, &kRel6109},
    {"PhotoDestinationProfile", 6112, &kRel6111},
    {"GraphicColorMatching", 6202, &kRel6201},
    {"GraphicPureBlack", 6204, &kRel6203},
    {"GraphicScreen", 6206, &kRel6205},
    {"GraphicSmoothing", 6208, &kRel6207},
    {"GraphicSourceProfile", 6210, &kRel6209},
    {"GraphicDestinationProfile", 6212, &kRel6211},
    {"SimulationProfile", 6302, &kRel6301_6300},
    {"SimGrayTreatment", 6304, &kRel6303},
    {"SimMatchPaperColor", 6305, nullptr},
    {"DownLoad", 6501, nullptr},
    {"ManageProfile", 6502, nullptr},
    {"TextScreen", 7002, &kRel7001},
    {"PhotoScreen", 7102, &kRel7101},
    {"PhotoSmoothing", 7104, &kRel7103},
    {"GraphicScreen", 7202, &kRel7201},
    {"GraphicSmoothing", 7204, &kRel7203},
    {"", 0, nullptr},
};
// One more than 3M because of the Resolution row: 65 rows and the closing one.
const int32_t SetupPPDKeyTableImageMain4MCount = 66;

// Differs from the 4M table in four places: Resolution is related to 1520, Point4Character has no
// row, LineWidthAdjustment is added as control 1527, and the last five options use 8002 to 8204
// instead of 7002 to 7204.
const _KEYTABLE_UICST_PPD SetupPPDKeyTableImageMain5M[] = {
    {"Resolution", 1523, &kRel1520},
    {"SelectColor", 1001, &kRel1000},
    {"OriginalImageType", 1003, &kRel1002},
    {"GlossyMode", 1004, nullptr},
    {"TonerSave", 1010, nullptr},
    {"DiminBarcode", 1012, nullptr},
    {"AutoTrapping", 1013, nullptr},
    {"BlackOverPrint", 1015, &kRel1014},
    {"LineWidthAdjustment", 1527, nullptr},
    {"TextColorMatching", 3202, &kRel3201},
    {"TextPureBlack", 3204, &kRel3203},
    {"TextScreen", 3206, &kRel3205},
    {"PhotoColorMatching", 3302, &kRel3301},
    {"PhotoPureBlack", 3304, &kRel3303},
    {"PhotoScreen", 3306, &kRel3305},
    {"PhotoSmoothing", 3308, &kRel3307},
    {"GraphicColorSetting", 3402, &kRel3401},
    {"GraphicSmoothing", 3404, &kRel3403},
    {"TextColorMatching", 4002, &kRel4001},
    {"TextPureBlack", 4004, &kRel4003},
    {"TextScreen", 4006, &kRel4005},
    {"TextSourceProfile", 4010, &kRel4009},
    {"TextDestinationProfile", 4012, &kRel4011},
    {"PhotoColorMatching", 4102, &kRel4101},
    {"PhotoPureBlack", 4104, &kRel4103},
    {"PhotoScreen", 4106, &kRel4105},
    {"PhotoSmoothing", 4108, &kRel4107},
    {"PhotoSourceProfile", 4110, &kRel4109},
    {"PhotoDestinationProfile", 4112, &kRel4111},
    {"GraphicColorSetting", 4202, &kRel4201},
    {"GraphicSmoothing", 4204, &kRel4203},
    {"GraphicSourceProfile", 4206, &kRel4205},
    {"GraphicDestinationProfile", 4208, &kRel4207},
    {"SimulationProfile", 4302, &kRel4301_4300},
    {"SimGrayTreatment", 4304, &kRel4303},
    {"SimMatchPaperColor", 4305, nullptr},
    {"DownLoad", 4501, nullptr},
    {"ManageProfile", 4502, nullptr},
    {"TextColorMatching", 6002, &kRel6001},
    {"TextPureBlack", 6004, &kRel6003},
    {"TextScreen", 6006, &kRel6005},
    {"TextSourceProfile", 6010, &kRel6009},
    {"TextDestinationProfile", 6012, &kRel6011},
    {"PhotoColorMatching", 6102, &kRel6101},
    {"PhotoPureBlack", 6104, &kRel6103},
    {"PhotoScreen", 6106, &kRel6105},
    {"PhotoSmoothing", 6108, &kRel6107},
    {"PhotoSourceProfile", 6110, &kRel6109},
    {"PhotoDestinationProfile", 6112, &kRel6111},
    {"GraphicColorMatching", 6202, &kRel6201},
    {"GraphicPureBlack", 6204, &kRel6203},
    {"GraphicScreen", 6206, &kRel6205},
    {"GraphicSmoothing", 6208, &kRel6207},
    {"GraphicSourceProfile", 6210, &kRel6209},
    {"GraphicDestinationProfile", 6212, &kRel6211},
    {"SimulationProfile", 6302, &kRel6301_6300},
    {"SimGrayTreatment", 6304, &kRel6303},
    {"SimMatchPaperColor", 6305, nullptr},
    {"DownLoad", 6501, nullptr},
    {"ManageProfile", 6502, nullptr},
    {"TextScreen", 8002, &kRel8001},
    {"PhotoScreen", 8102, &kRel8101},
    {"PhotoSmoothing", 8104, &kRel8103},
    {"GraphicScreen", 8202, &kRel8201},
    {"GraphicSmoothing", 8204, &kRel8203},
    {"", 0, nullptr},
};
// Equal to the 4M count only because one row is gone and one is new. The equal numbers do not make
// the tables interchangeable.
const int32_t SetupPPDKeyTableImageMain5MCount = 66;

// Only the two pane options; no sheet controls are listed, so this table gives the PPD's
// constraints nothing to act on in a quality sheet.
const _KEYTABLE_UICST_PPD SetupPPDKeyTableImageMain1MP[] = {
    {"SelectColor", 1001, &kRel1000},
    {"OriginalImageType", 1003, &kRel1002},
    {"", 0, nullptr},
};
// Two options and the closing row.
const int32_t SetupPPDKeyTableImageMain1MPCount = 3;

// The numbers are reused with other meanings: 1001 is Smoothing here but SelectColor in the other
// tables, and 1004 is TonerSave here but GlossyMode in the 3M family. The kRel entries hold bare
// IDs, so kRel1000 and kRel1002 can serve both. An ID therefore means something only together with
// the table of its own pane.
const _KEYTABLE_UICST_PPD SetupPPDKeyTableImageMain2M[] = {
    {"Smoothing", 1001, &kRel1000},
    {"PrintDensity", 1003, &kRel1002},
    {"TonerSave", 1004, nullptr},
    {"DraftPrint", 1005, nullptr},
    {"", 0, nullptr},
};
// Four options and the closing row. As with the other tables, a count left too low would hide the
// last rows from a reader that goes by it, and one too high would send it past the array.
const int32_t SetupPPDKeyTableImageMain2MCount = 5;


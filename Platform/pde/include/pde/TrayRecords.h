// Tray records of the detail views: which trays the device has, the paper
// each one holds and the job's own tray, as PPD keywords with the PPD
// options that give their display texts.
//
// A view keeps a TrayViewInfo, has the framework fill it
// (DetailViewTrayInit), refresh it from the job (DetailViewTrayUIUpdate)
// or rebuild it from the PPD (DetailViewTrayRemake), and frees it with
// DetailViewTrayTerminate.
#pragma once

#include <cstdint>
#include <vector>

#include "cf/Value.h"
#include "pde/Objects.h"
#include "pde/PPD.h"
#include "pde/Session.h"

// One input-slot choice and the paper in it. Any key may be null.
struct TrayTicketInfo {
    uint8_t enable = 0;       // 1 when the device has the tray
    cf::Value inputSlotKey;   // the ZRInputSlot choice keyword
    cf::Value mediaTypeKey;   // MediaType
    cf::Value mediaColorKey;  // ZRMediaColor
    cf::Value prepunchedKey;  // Prepunched
    cf::Value mediaWeightKey; // ZRMediaWeight
    cf::Value customPSizeKey; // CustomPaperSize
};

struct TrayViewInfo {
    pde::Control* popup = nullptr;  // the tray pop-up the record fills; not owned
    // The PPD options; null where the PPD lacks one.
    PPDUIOptionRef ppdInputSlot;
    PPDUIOptionRef ppdMediaType;
    PPDUIOptionRef ppdMediaColor;
    PPDUIOptionRef ppdPrepunched;
    PPDUIOptionRef ppdMediaWeight;
    PPDUIOptionRef ppdCustomPSize;
    // The trays: every ZRInputSlot choice after the first (the automatic source).
    int32_t trayCount = 0;
    std::vector<TrayTicketInfo> trayList;
    TrayTicketInfo currentTray;  // the job's tray and paper
};

// Fills the record from the PPD and the job and fills the pop-up with the
// trays the device has; 0, or -1 without a record, a session or a PPD (the
// record is then empty).
int DetailViewTrayInit(TrayViewInfo* info, pde::Control* popup, ZRSession session);
// Rebuilds the options and the tray list from the PPD's current state, then
// refreshes; -1 without a PPD, the record keeping what it had.
int DetailViewTrayRemake(TrayViewInfo* info, pde::Control* popup, ZRSession session);
// Takes the paper of each tray from the session's tray list (ModelDictionary
// TrayListSetting), else the PPD defaults, and the job's tray and paper from
// the job; selects the job's tray in the pop-up. 0, or -1 without a record.
int DetailViewTrayUIUpdate(TrayViewInfo* info, ZRSession session);
// Frees what the record holds and empties it.
void DetailViewTrayTerminate(TrayViewInfo* info);

// The record every view of the Tray bundle receives by address: the print
// session, the tray model and what the per-tray dialog shares with the pane.
#pragma once

#include <cstdint>

#include "cf/Value.h"
#include "pde/Session.h"
#include "tray/TrayModel.h"

struct _TrayPluginContextBlock {
    ::ZRSession ZRSession = nullptr;
    char onOKFlag = 0;
    TrContext trayContext;
    int32_t selectedItem = 0;  // the tray whose values the per-tray dialog's rules see
    void* waitWindow = nullptr;
    cf::Value okButtonString;  // set by the per-tray dialog
    cf::Value canselButtonString;
};

// The record every view of the Tonality bundle shares.
#pragma once

#include <cstdint>

#include "pde/Session.h"

struct _ProfileContext;
namespace pde {
class WaitingWindow;
}

struct _ImagePluginContextBlock {
    _ProfileContext* ProfileTableData = nullptr;  // owned; null when none could be built
    ZRSession session = nullptr;
    pde::WaitingWindow* waitWindow = nullptr;
    // 1 after initialisation: the first pane that asks to load the user settings takes it.
    int8_t isLoadQualitySet = 0;
};

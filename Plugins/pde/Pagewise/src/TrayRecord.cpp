// The one place that reads the framework's tray record for the writer.
#include <algorithm>

#include "pagewise/JobOptionWriter.h"
#include "pde/TrayRecords.h"

namespace {

PagewiseTray trayOf(const TrayTicketInfo& t) {
    PagewiseTray tray;
    tray.enable = t.enable != 0;
    tray.inputSlotKey = PagewiseText(t.inputSlotKey);
    tray.mediaTypeKey = PagewiseText(t.mediaTypeKey);
    tray.mediaColorKey = PagewiseText(t.mediaColorKey);
    tray.prepunchedKey = PagewiseText(t.prepunchedKey);
    tray.mediaWeightKey = PagewiseText(t.mediaWeightKey);
    return tray;
}

}  // namespace

// A null record gives an empty result; otherwise the trays keep the record's order.
PagewiseTrays PagewiseTraysOf(const TrayViewInfo* record) {
    PagewiseTrays trays;
    if (!record) return trays;
    // A negative trayCount becomes 0 before the cast, which would make it huge, and the list's
    // real size caps it: a count of 5 with 3 entries reads 3.
    size_t count = std::min(static_cast<size_t>(std::max(record->trayCount, 0)), record->trayList.size());
    for (size_t i = 0; i < count; ++i) trays.trays.push_back(trayOf(record->trayList[i]));
    trays.current = trayOf(record->currentTray);
    return trays;
}

// Does nothing without a context or a detail view. The plugin calls it at print, before its pane
// is asked.
void PagewiseRefreshTrayRecord(_PagewisePluginContextBlock* context) {
    if (context && context->detailView) DetailViewTrayUIUpdate(context->detailView, context->ZRSession);
}

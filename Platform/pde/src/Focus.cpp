/*
 * Tracks which control of a window is being edited, in the editing field of the window's record.
 * Making a control first responder records it there; clearing first writes its setting back
 * through the control table, then forgets it. Separately, the last function tells whether the
 * printer's admin property list can be written.
 */
#include "pde/Focus.h"

#include "DialogRecord.h"
#include "SessionRecord.h"
#include "pde/ControlData.h"
#include "pde/SettingsFiles.h"
#include "pde/Views.h"

void SpMakeFirstResponder(ZRSubWindow* window, int32_t controlID) {
    if (!window || !window->mmRecord || !window->mmRecord->table) return;
    PDEControlDataRef d = PDEControlDataGetByID(window->mmRecord->table.get(), controlID);
    if (!d || !d->control) return;
    window->mmRecord->editing = d->control;
    window->callBecomeFirstResponder(d->control);
}

void SpClearFirstResponder(ZRSubWindow* window) {
    if (!window || !window->mmRecord || !window->mmRecord->table) return;
    pde::ViewRecord* r = window->mmRecord;
    if (!r->editing) return;
    // Runs while editing is still set, since the rows to update are found by comparing with it.
    for (auto& row : r->table->rows) {
        if (row->control == r->editing) PDEControlDataUpdateSetting(row.get());
    }
    r->editing = nullptr;
}

pde::Control* SpFirstResponder(const ZRSubWindow* window) {
    return window && window->mmRecord ? window->mmRecord->editing : nullptr;
}

bool IsAdminPListWritableArgument(ZRSession session) {
    pde::PrintSession* print = pde::PrintOf(session);
    if (!print) return false;
    cf::Value path = pde::AdminPListPath(print->paths, print->productName, cf::Value::string(print->queueName));
    return !path.isNull() && pde::IsPathWritable(*path.asString());
}

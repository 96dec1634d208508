// The PPD's UIConstraints over the controls of one view.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include <cstring>

#include "DialogRecord.h"
#include "PPDFile.h"
#include "pde/JobTicket.h"

namespace pde {

namespace {

// The value an option has now: the view's control bound to it, else the
// job's value, else the PPD default.
std::string currentChoice(ZRSession session, PDEControlTableRef table, const char* option) {
    for (auto& row : table->rows) {
        if (!row->ppd || row->key != option) continue;
        if (row->kind == kControlKindCheckBox) return PDEControlDataGetIntValue(row.get(), 0) ? "True" : "False";
        const std::string* s = row->setting.asString();
        return s ? *s : std::string();
    }
    cf::Value v;
    if (PDECustomGetJobTicketPPDDict(session, option, &v) == 0 && v.asString()) return *v.asString();
    return {};
}

// A constraint without a choice holds for any choice but the "off" ones.
bool holds(const std::string& current, const char* choice) {
    if (choice[0]) return current == choice;
    return !current.empty() && current != "None" && current != "False" && current != "Off";
}

}  // namespace

void ApplyPPDConstraints(ZRSession session, PDEControlTableRef table, ConstraintPassState* state) {
    PPDReference ppd;
    if (!table || !state || GetPPDReference(session, &ppd, 0) != 0) return;
    ppd_file_t* file = ppd->get();
    for (int i = 0; i < file->num_consts; ++i) {
        const ppd_const_t& c = file->consts[i];
        if (!holds(currentChoice(session, table, c.option1), c.choice1)) continue;
        for (auto& row : table->rows) {
            PDEControlData* d = row.get();
            if (!d->ppd || d->key != c.option2) continue;
            bool wholeControl = !c.choice2[0] || d->kind == kControlKindCheckBox;
            if (wholeControl) {
                if (!PDEControlDataIsEnabled(d)) continue;
                PDEControlDataSetEnabled(d, false);
                state->greyedControls.push_back(d);
                continue;
            }
            for (int32_t k = 0; k < PDEControlDataItemGetCount(d); ++k) {
                if (d->control->items[static_cast<size_t>(k)].keyword != c.choice2 || !PDEControlDataItemIsEnabled(d, k))
                    continue;
                PDEControlDataItemSetEnabled(d, k, false);
                state->greyedItems.push_back({d, k});
            }
        }
    }
}

}  // namespace pde

/*
 * Settles conflicts between two PPD options of a job by changing the second one. Current values
 * come from the control table or the job ticket, the constraint list of the PPD tells whether they
 * may stand together, and a forbidden second value gives way to one that may. The first option is
 * never changed here.
 */
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include "pde/JobConstraints.h"

#include <cups/ppd.h>

#include <cstring>
#include <string>

#include "PPDFile.h"
#include "pde/JobTicket.h"
#include "pde/PPD.h"

namespace {

std::string jobValue(ZRSession session, const char* key) {
    cf::Value v;
    if (PDECustomGetJobTicketPPDDict(session, key, &v) == 0 && v.asString()) return *v.asString();
    return {};
}

// Reads what the table holds now: a check box gives True or False, other kinds their text setting.
// Empty means that no row of that key had a usable value.
std::string controlValue(PDEControlTableRef table, const char* key) {
    if (!table) return {};
    for (auto& row : table->rows) {
        if (row->key != key || !ControlKindHasValue(row->kind)) continue;
        if (row->kind == kControlKindCheckBox) return PDEControlDataGetIntValue(row.get(), 0) ? "True" : "False";
        if (const std::string* s = row->setting.asString()) return *s;
    }
    return {};
}

// A constraint without a choice holds for any choice but the "off" ones.
bool holds(const std::string& current, const char* choice) {
    if (choice[0]) return current == choice;
    // For example, a constraint on Duplex without a choice holds for DuplexNoTumble but not for
    // None.
    return !current.empty() && current != "None" && current != "False" && current != "Off";
}

bool forbidden(ppd_file_t* file, const char* key, const std::string& value, const char* otherKey,
               const std::string& otherValue) {
    // A constraint may name the two options in either order, so both are tried, with the choices
    // swapped along.
    for (int i = 0; i < file->num_consts; ++i) {
        const ppd_const_t& c = file->consts[i];
        bool forward = strcmp(c.option1, key) == 0 && strcmp(c.option2, otherKey) == 0 && holds(value, c.choice1) &&
                       holds(otherValue, c.choice2);
        bool backward = strcmp(c.option2, key) == 0 && strcmp(c.option1, otherKey) == 0 &&
                        holds(value, c.choice2) && holds(otherValue, c.choice1);
        if (forward || backward) return true;
    }
    return false;
}

}  // namespace

int UpdateConstraintsPPDArgument(PDEControlTableRef table, ZRSession session, const char* key, const char* otherKey,
                                 int32_t fromControl, bool* hit) {
    if (hit) *hit = false;
    PPDReference ppd;
    if (!key || !otherKey || GetPPDReference(session, &ppd, 0) != 0 || !ppd) return -1;
    std::string value = fromControl ? controlValue(table, key) : std::string();
    // An empty control value falls back to the job's, which in turn falls back to the PPD default.
    if (value.empty()) value = jobValue(session, key);
    std::string otherValue = jobValue(session, otherKey);
    ppd_file_t* file = ppd->get();
    if (value.empty() || otherValue.empty() || !forbidden(file, key, value, otherKey, otherValue)) return 0;
    PPDUIOptionRef option = CreatePPDUIOption(ppd, otherKey, session);
    if (!option) return 0;
    std::string replacement;
    // The default choice is preferred. Only when it conflicts too does the loop below take the
    // first listed choice that fits.
    cf::Value fallback = PPDUIOptionIndexToKey(option.get(), option->defaultIndex);
    if (fallback.asString() && !forbidden(file, key, value, otherKey, *fallback.asString()))
        replacement = *fallback.asString();
    for (size_t i = 0; replacement.empty() && i < option->choices.size(); ++i)
        if (!forbidden(file, key, value, otherKey, option->choices[i].key)) replacement = option->choices[i].key;
    // No choice fits, so the job stays as it is, hit stays false and the result is still 0.
    if (replacement.empty()) return 0;
    PDECustomSetJobTicketPPDDict(session, otherKey, cf::Value::string(replacement));
    if (hit) *hit = true;
    return 0;
}

void UpdateSupportPageSize(ZRSession session) {
    // Replaces whatever the job holds for this key, but leaves it alone when the PPD gives no
    // default.
    cf::Value fallback = CopyPPDDefaultItem(session, "SupportPageSize");
    if (!fallback.isNull()) PDECustomSetJobTicketPPDDict(session, "SupportPageSize", fallback);
}

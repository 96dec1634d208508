// The user's measurement system and decimal separator, as the user's locale
// settings (LC_ALL, LC_MEASUREMENT / LC_NUMERIC, LANG) say. Each call asks
// anew, so a dialog follows a change of the settings between two calls.
#pragma once

// YES when lengths are shown in millimetres; NO for inches. A locale that
// cannot be loaded counts as metric.
bool IsMetric();

// The decimal separator of the user's numbers ('.' or ','); '.' when the
// locale cannot be loaded.
char UserDecimalPoint();

/*
 * Holds the filter's shared state; resetting drops the PPD pointer without closing that file.
 */
#include "pdl/FilterGlobals.h"

ppd_file_t* gPpdFileT = nullptr;
PsPjlTables ctrl1st;
int gFilterType = 0;
bool giCupsBanner = false;
int gPageCount = 0;

void vResetFilterGlobals() {
    gPpdFileT = nullptr;
    ctrl1st = PsPjlTables();
    gFilterType = 0;
    giCupsBanner = false;
    gPageCount = 0;
}

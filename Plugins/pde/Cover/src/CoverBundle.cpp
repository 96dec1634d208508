// The bundle's entry point: the framework asks it for the classes it creates by name.
#include "Cover.h"

extern "C" ZR_PDE_EXPORT int ZRPDERegisterClasses(pde::ClassRegistrar* registrar) {
    if (!registrar) return -1;
    int failed = 0;
    failed |= registrar->Add<CoverMainPlugin>(COVER_CLASS("CoverMainPlugin"));
    failed |= registrar->Add<CoverPlugin>(COVER_CLASS("CoverPlugin"));
    failed |= registrar->Add<CoverCoreView>(COVER_CLASS("CoverCoreView"));
    failed |= registrar->Add<CoverMain>(COVER_CLASS("CoverMain"));
    failed |= registrar->Add<CoverMain1MP>(COVER_CLASS("CoverMain1MP"));
    failed |= registrar->Add<CoverMain2MP>(COVER_CLASS("CoverMain2MP"));
    failed |= registrar->Add<CoverDetailView>(COVER_CLASS("CoverDetailView"));
    return failed ? -1 : 0;
}

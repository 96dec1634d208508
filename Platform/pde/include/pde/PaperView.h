// The paper picture of a dialog: how a sheet comes out (one- or two-sided,
// blank, punched, stapled). A view keeps the record, has the framework fill
// the job's own state into it (PaperViewUpdate with everything), changes the
// flags for what it previews and updates the picture control.
//
// Headless, the picture control shows the state as a short text
// ("2-sided, punch 1, staple 2"), which tests and the host read.
#pragma once

#include <cstdint>
#include <string>

#include "pde/Objects.h"
#include "pde/Session.h"

struct _PaperViewInfoBlock {
    pde::Control* paperLayoutPict = nullptr;  // not owned
    uint8_t bDuplex = 0;
    uint8_t bPunch = 0;
    uint8_t bStaple = 0;
    uint8_t bBlank = 0;
    int32_t iPunchOption = 0;   // 1 two holes, 2 three, 3 four
    int32_t iStapleOption = 0;  // 1 left, 2 right, 3 two staples, 4 zero left, 5 zero right
    ZRSession session = nullptr;
};

// The punch and staple codes of the choice keywords (ignoring case); 0 for another word.
int32_t PaperViewPunchCode(const std::string& keyword);
int32_t PaperViewStapleCode(const std::string& keyword);

int PaperViewInitializeArgument(_PaperViewInfoBlock* info, ZRSession session);
// all: take the job's state first (ZRDuplex, PunchSet/PunchOption, StapleSet/StapleOption);
// then the picture shows the record.
int PaperViewUpdate(_PaperViewInfoBlock* info, bool all);
void PaperViewFinalize(_PaperViewInfoBlock* info);
// The text the picture shows for a record.
std::string PaperViewDescription(const _PaperViewInfoBlock& info);

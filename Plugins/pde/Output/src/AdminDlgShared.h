// What the administrator dialog variants share: the custom key's rule and
// text limits, and the summary line writers.
#pragma once

#include <cstdint>
#include <string>

#include "cf/Value.h"
#include "pde/ControlData.h"
#include "pde/Session.h"
#include "pde/Tables.h"
#include "pde/Text.h"

// The controls 1M, 2M and 3M share, and the buttons of every variant.
enum : int32_t {
    kAdminOK = 9201,
    kAdminCancel = 9202,
    kAdminShowPopupLabel = 12002,
    kAdminAuthenticationBox = 12003,
    kAdminAccountTrackBox = 12004,
    kAdminSecurePrintBox = 12005,
    kAdminCertSimpleAuthBox = 12007,
    kAdminCustomKeyBox = 12012,
    kAdminCustomKeyField = 12013,
};

// Without the custom key its text is emptied and greyed out (a check box reads "Checked" or "UnChecked").
inline constexpr ConstraintItem kAdminNoCustomKey[] = {{"CustomAESEnable", "UnChecked", 0, kCstOpEqual},
                                                       {"", "", -1, kCstTerminator}};
inline constexpr ConstraintAction kAdminGrayOut[] = {{kCstActionGrayOut, 0}};
inline constexpr ConstraintRule kAdminCustomKeyRule = {kCstKindControl, 0, 1, kAdminNoCustomKey, 0, nullptr,
                                                       {"CustomAESKeyInfo", "", 0, kCstOpSetValue},
                                                       {"CustomAESKeyInfo", "", 0, kCstOpSetValue}, 1, kAdminGrayOut};
// The custom key: printable ASCII, 8 to 32 characters.
inline constexpr ControlTextInfo kAdminCustomKeyText = {kTextRuleASCII, 8, 32};

// Adds the localised label at level and its value; nothing for a null value.
void AdminSummaryLine(ZRSession session, cf::MutableArray* labels, cf::MutableArray* values,
                      const std::string& labelKey, const cf::Value& value, int32_t level);
// The localised "On" or "Off" of a job-ticket key being "True".
cf::Value AdminOnOff(ZRSession session, const char* ticketKey);

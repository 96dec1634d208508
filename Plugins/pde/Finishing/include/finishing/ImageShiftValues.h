// Image-shift amounts: the unit they are shown in, the stored form (tenths
// of a millimetre, without sign), the signed form that goes with the job,
// the checks of a typed amount and the back-side mirror rules.
#pragma once

#include <cstdint>

#include "finishing/Finishing.h"
#include "pde/ControlData.h"

// Displayed text to stored text: sign-less without direction, signed with
// one ("Up" and "Left" negative), mirrored once more on the back side when
// the rules say so. Null for null.
cf::Value convertImageShiftValue(const cf::Value& text, const cf::Value& direction, ZRSession session,
                                 const BackAutoSettings* settings, const char* backDirectionKey);
// Stored text to the displayed text; null when it cannot be read.
cf::Value reverseConvertImageShiftValue(const cf::Value& stored);

// 1 when the back side's amount in that direction ("BackUDShift",
// "BackLRShift") is mirrored for the job's binding, else 0.
int UtilFinishing_IsBackAutoSettings(ZRSession session, const BackAutoSettings* settings, const char* key);
// The direction, mirrored ("Up" <-> "Down", "Left" <-> "Right") when the rule applies.
cf::Value UtilFinishing_ConvertImageShiftRadioValue(const cf::Value& value, ZRSession session,
                                                    const BackAutoSettings* settings, const char* key);

// Writes the unit label and "[min ... max]" of the field's range.
void ImageShift_SetUnitRangeEx(PDEControlDataRef unitText, PDEControlDataRef rangeText, PDEControlDataRef edit,
                               ZRSession session);
// 1 valid; 0 refused (with the alert text in *alert when there is one).
int UtilFinishing_ValidateImageShiftControl(PDEControlDataRef edit, const char* groupKey, const char* itemKey,
                                            ZRSession session, cf::Value* alert);
int FinishingControlDataValidationArgument(PDEControlDataRef control, const cf::Value& label, bool metric,
                                           ZRSession session, cf::Value* alert);

// 1 when the job prints at no particular position: its PrintPosition (else
// the PPD's default) is "Off", or there is none.
int IsPrintPositionOff(ZRSession session);

namespace finishing {
// A number as the dialogs show it: rounded half away from zero to decimals places.
std::string FormatFixed(double value, int decimals);
// The user's text with the locale's decimal comma read as a point.
std::string NormalisedDecimal(const std::string& text);
// The leading decimal number of a typed text (either separator); 0 for none.
double ReadNumber(const std::string& text);
}  // namespace finishing

// Alerts. The session's UI driver answers them; an alert it does not answer
// counts as unanswered (pde::SessionUnansweredAlerts) and takes the cancelling
// answer, so nothing waits for a person who is not there.
#pragma once

#include <cstdint>

#include "cf/Value.h"
#include "pde/Session.h"

// The localized text of key ("Localizable") with an OK button. 0 when
// answered, -1 when not.
int MyShowSimpleAlertArgument(int32_t style, const cf::Value& key, int32_t flags, ZRSession session);

// An alert of text with up to three buttons (null titles are left out; with
// none, a single "OK"). 1 for the first button, 0 for the second (and for no
// answer), 2 for the third.
int MyShowAlertForActEvtArgument(int32_t style, const cf::Value& text, const cf::Value& informative,
                                 int32_t buttonCount, int32_t defaultButton, const cf::Value& firstTitle,
                                 const cf::Value& secondTitle, const cf::Value& thirdTitle, int32_t flags,
                                 ZRSession session);

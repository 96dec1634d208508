// Everything the plug-ins use of the framework.
#pragma once

#include "pde/Alerts.h"
#include "pde/Constraints.h"
#include "pde/ControlData.h"
#include "pde/Device.h"
#include "pde/Encoding.h"
#include "pde/JobTicket.h"
#include "pde/Localization.h"
#include "pde/Objects.h"
#include "pde/PPD.h"
#include "pde/PageNumbers.h"
#include "pde/Session.h"
#include "pde/SettingsFiles.h"
#include "pde/Tables.h"
#include "pde/Text.h"
#include "pde/Waiting.h"

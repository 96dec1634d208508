// The session's product files as the framework finds them.
#pragma once

#include "cf/Value.h"
#include "pde/Session.h"

// The product's PDE property list of the session's paths; null when it is
// missing or broken.
cf::Value PDECoreCopyPDEPlistArgument(ZRSession session);

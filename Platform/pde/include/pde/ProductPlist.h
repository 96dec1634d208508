// The product's PDE property list as the print session finds it.
#pragma once

#include "cf/Value.h"
#include "pde/Session.h"

// The whole PDE property list of the session's product (its own folder of
// the session's paths); null when the session has no product or the file
// is missing or broken.
cf::Value PDECoreCopyPDEPlistDictionaryArgument(ZRSession session);

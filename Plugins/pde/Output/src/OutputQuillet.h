// The device web-service client as the Output dialogs ask it: its front
// end's context wired to the print session of a view.
#pragma once

#include "pde/Session.h"
#include "quillet/QLTFrontEnd.h"

namespace pde {
class PDEView;
}

// The "Quillet" settings of the product, the queue's device address,
// AdminPList through the framework (so its sealed secrets stay sealed) and
// the view's alerts. Wait messages are the caller's (WaitMessageStart).
QLTFrontEndContext OutputQuilletContext(ZRSession session, pde::PDEView* view);

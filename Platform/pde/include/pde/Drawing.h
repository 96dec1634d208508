// Views a dialog makes at run time, laid out as the nib's templates are:
// static texts, text fields, radio groups and pop-ups. Nothing is drawn; the
// dialog owns what it makes and shows it in its content view.
#pragma once

#include <cstdint>
#include <memory>

#include "pde/Objects.h"

namespace pde {

// A control made at run time; a secure text field shows its text masked.
class DrawnControl : public Control {
public:
    using Control::Control;
    bool secure = false;
};

}  // namespace pde

std::unique_ptr<pde::DrawnControl> ZRCreateStaticText(const pde::Rect& frame);
std::unique_ptr<pde::DrawnControl> ZRCreateEditText(const pde::Rect& frame, bool secure);
// A radio group of rows cells, none selected.
std::unique_ptr<pde::DrawnControl> ZRCreateRadioButton(const pde::Rect& frame, int32_t rows);
std::unique_ptr<pde::DrawnControl> ZRCreatePopUpButton(const pde::Rect& frame);
// Shows view in content (the dialog keeps owning it); removing hides it.
void ZRAddSubview(pde::View* content, pde::View* view);
void ZRRemoveFromSuperview(pde::View* content, pde::View* view);
// Moves a view by (dx, dy); flags are kept for the callers. Nothing for null.
void ZRMoveControl(pde::View* view, int32_t flags, double dx, double dy);

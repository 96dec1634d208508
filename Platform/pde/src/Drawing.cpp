/*
 * Builds drawn controls and edits the view lists that show them. The create functions share one
 * helper, set what their kind needs and pass ownership to the caller. The lists hold plain
 * pointers, so adding a view does not keep it alive.
 */
#include "pde/Drawing.h"

#include <algorithm>

#include "pde/Tables.h"

namespace {

std::unique_ptr<pde::DrawnControl> make(uint32_t kind, const pde::Rect& frame) {
    auto control = std::make_unique<pde::DrawnControl>(kind);
    control->frame = frame;
    return control;
}

}  // namespace

std::unique_ptr<pde::DrawnControl> ZRCreateStaticText(const pde::Rect& frame) {
    return make(kControlKindStaticText, frame);
}

std::unique_ptr<pde::DrawnControl> ZRCreateEditText(const pde::Rect& frame, bool secure) {
    auto field = make(kControlKindEditText, frame);
    field->secure = secure;
    return field;
}

std::unique_ptr<pde::DrawnControl> ZRCreateRadioButton(const pde::Rect& frame, int32_t rows) {
    auto group = make(kControlKindRadioGroup, frame);
    // A zero or negative count gives an empty group; without the test, -1 would become a huge
    // size_t.
    group->items.resize(rows > 0 ? static_cast<size_t>(rows) : 0);
    group->state = -1;
    return group;
}

std::unique_ptr<pde::DrawnControl> ZRCreatePopUpButton(const pde::Rect& frame) {
    auto popup = make(kControlKindPopupButton, frame);
    popup->state = -1;
    return popup;
}

void ZRMoveControl(pde::View* view, int32_t, double dx, double dy) {
    if (!view) return;
    view->frame.x += dx;
    view->frame.y += dy;
}

void ZRAddSubview(pde::View* content, pde::View* view) {
    if (content && view) content->subviews.push_back(view);
}

void ZRRemoveFromSuperview(pde::View* content, pde::View* view) {
    if (!content || !view) return;
    view->hidden = true;
    auto& v = content->subviews;
    // Erases every entry for this view, so one added twice goes in a single call.
    v.erase(std::remove(v.begin(), v.end(), view), v.end());
}

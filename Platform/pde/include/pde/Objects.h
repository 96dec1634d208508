// Headless stand-ins for the objects of a nib: views, controls and icons.
//
// A control keeps what the user sees (text, state, items, enabled, hidden,
// icon); the framework's control data (ControlData.h) binds it to a key, a
// PPD option, a default and limits. Nothing here draws: a UI driver or a test
// reads and sets these fields.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pde {

struct Image;  // pde/Pictures.h

// A named picture. The name is the resource path the plug-in asked for
// ("pv/JobManage/Jobmanagement_print"); code is its fallback icon code.
struct Icon {
    std::string name;
    uint32_t code = 0;
};
using IconRef = std::shared_ptr<const Icon>;

// A rectangle in points, from the bottom left of the window.
struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
};

// Base of every object of a nib: panes, windows, controls.
class View {
public:
    View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    virtual ~View();

    bool hidden = false;
    Rect frame;        // layout only: nothing is drawn
    std::string font;  // the font's name and size, "" for the system's
    std::vector<View*> subviews;  // views added at run time (not owned), in order
};

// One entry of a pop-up button or one cell of a radio group.
struct ControlItem {
    std::string title;    // what the user sees
    std::string keyword;  // the choice keyword the item stands for
    bool enabled = true;
    IconRef icon;
};

class Control : public View {
public:
    explicit Control(uint32_t kindCode = 0) : kind(kindCode) {}

    uint32_t kind;                  // a ControlKind
    std::string title;              // label of a button, box or group
    std::string text;               // text of a text field
    int32_t state = 0;              // check box 0/1, selected item; -1 none
    double value = 0;               // a stepper's value
    std::vector<ControlItem> items; // pop-up entries or radio cells
    bool enabled = true;
    IconRef icon;
    std::shared_ptr<const Image> picture;  // what a picture control shows; null for none
};

}  // namespace pde

// The picture named folder + subfolder + name (either folder may be null),
// with code as its fallback; null without a name and a code.
pde::IconRef GetIconRefArgument(const char* name, const char* folder, const char* subfolder, uint32_t code);
// A system icon by its code ('caut' for the caution icon); null for code 0.
pde::IconRef GetSystemIconRefArgument(uint32_t code);

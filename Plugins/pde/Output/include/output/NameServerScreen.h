// The rows of the screen the device describes for its intermediate server,
// laid out from the dialog's template controls.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pde/Drawing.h"
#include "quillet/QLTRecords.h"

// A template's place: x, width and height its own, y the step down from the
// template measured before it.
struct UIResRect {
    pde::Rect title;
    std::string titleFont;
    pde::Rect value;
    std::string valueFont;
};

struct UIResDateTime {
    pde::Rect title;
    std::string titleFont;
    UIResRect year;
    pde::Rect yearSlash;
    std::string yearSlashFont;
    UIResRect month;
    pde::Rect monthSlash;
    std::string monthSlashFont;
    UIResRect day, hour;
    pde::Rect hourSlash;
    std::string hourSlashFont;
    UIResRect minute, timezone;
};

struct UIResInfo {
    pde::Rect windowSz{0, 0, 450, 400};
    double startPosY = 0;
    UIResRect edit, radio, popUp, staticText;
    UIResDateTime dateTime;
};

// The templates in the order they are measured.
inline constexpr int32_t kMeasuredTemplates = 23;
// Where each measured template goes; font null where none is taken.
struct TemplateSlot {
    pde::Rect* rect;
    std::string* font;
};
std::array<TemplateSlot, kMeasuredTemplates> TemplateSlots(UIResInfo& info);
// Measures templates (in TemplateSlots order) below the view at firstOriginY.
// A radio group's width and height are those of its first cell.
void MeasureTemplates(UIResInfo& info, const std::array<const pde::View*, kMeasuredTemplates>& templates,
                      double firstOriginY);

// One built row.
struct _UIControlINFO {
    int32_t type = 0;
    std::unique_ptr<pde::DrawnControl> title;
    std::vector<std::unique_ptr<pde::DrawnControl>> values;  // slots; a slot may stay empty
    int32_t count = 0;
};

struct NameServerRows {
    std::vector<_UIControlINFO> controls;
    double windowHeight = 0;  // after growing
    double growth = 0;        // how far the window grew (0 when it did not)
};

// The rows of a record in a window of height windowHeight: at most the 100
// controls and 20 selection entries the record holds; a control of unknown
// type is a title without size; never a crash for any record.
NameServerRows MakeNameServerRows(const _MiddleServerSetting& record, const UIResInfo& info, double windowHeight);

// The time-zone pop-up's items, and the item of a time zone ("  --", the last, when it is none).
std::vector<std::string> TimeZoneItems();
int32_t TimeZoneItem(const char* hour, const char* minute);
// A fixed text field up to its first NUL, cut to maxBytes on a character boundary.
std::string FieldText(const char* field, size_t size, size_t maxBytes = SIZE_MAX);

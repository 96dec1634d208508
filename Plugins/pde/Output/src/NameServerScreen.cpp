/*
 * Turns an intermediate-server record into the title and value views of a dialog. MeasureTemplates
 * first fills a UIResInfo with each present template's size, font and gap below its predecessor;
 * MakeNameServerRows then walks the record's controls and has makeRow build one row for each. All
 * the builders lower one shared y, so the order in which views are created is also their layout
 * from top to bottom. If the rows do not fit, they are moved up together and the growth is
 * returned, leaving the caller to resize the window and add the views. The time-zone list and the
 * function that picks an item from it depend on the same item order.
 */
#include "output/NameServerScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pde/Tables.h"
#include "quillet/QLTText.h"

namespace {

// Height kept free under the last row; MakeNameServerRows takes it off before deciding whether the
// window must grow.
constexpr double kBottomMargin = 100;
// Index of the last item of TimeZoneItems. The offsets from +12:00 down to -12:00 in half hours
// take items 0 to 48, so this number changes if that list does.
constexpr int32_t kTimeZoneNone = 49;  // "  --"

// Places a view made by make with template t below y (which moves down).
template <typename Make>
std::unique_ptr<pde::DrawnControl> place(double* y, const pde::Rect& t, const std::string& font, Make make) {
    *y -= t.y + t.height;
    // In a measured template t.y is the gap to the view above, not a position. With y at 300, a
    // gap of 8 and a height of 22, y becomes 270 and the view reaches up to 292, leaving the 8
    // free.
    auto view = make(pde::Rect{t.x, *y, t.width, t.height});
    view->font = font;
    return view;
}

std::unique_ptr<pde::DrawnControl> label(double* y, const pde::Rect& t, const std::string& font, std::string text) {
    auto view = place(y, t, font, ZRCreateStaticText);
    view->text = std::move(text);
    return view;
}

// The lambda carries the secure flag, because place calls its maker with the frame alone.
std::unique_ptr<pde::DrawnControl> field(double* y, const pde::Rect& t, const std::string& font, std::string text,
                                         bool secure) {
    auto view = place(y, t, font, [secure](const pde::Rect& r) { return ZRCreateEditText(r, secure); });
    view->text = std::move(text);
    return view;
}

// The array size is taken from the type, so the read is bounded by the record's field. maxBytes
// can shorten the text further but not lengthen it.
template <size_t N>
std::string text(const char (&f)[N], size_t maxBytes = SIZE_MAX) {
    return FieldText(f, N, maxBytes);
}

// Type decides which member of the control is read. makeRow calls this for the four text-like
// kinds only, so the default branch stands for the search string. A DisplayType of 2 asks for a
// secure field.
std::unique_ptr<pde::DrawnControl> stringControl(const _Control& c, double* y, const UIResRect& edit) {
    switch (c.Type) {
    case kQLTControlString:
        return field(y, edit.value, edit.valueFont, text(c.StringControl.Value, c.StringControl.Max),
                     c.StringControl.DisplayType == 2);
    case kQLTControlNumeric:
        return field(y, edit.value, edit.valueFont,
                     std::to_string(c.NumericControl.Value).substr(0, 10), c.NumericControl.DisplayType == 2);
    case kQLTControlStringSelection:
        return field(y, edit.value, edit.valueFont,
                     text(c.StringSelectionControl.Value, c.StringSelectionControl.Max), false);
    default:
        return field(y, edit.value, edit.valueFont,
                     text(c.SearchStringControl.Value, c.SearchStringControl.Max), false);
    }
}

// Lowers y by the gap plus two cell heights, since the measured height is that of one cell. With a
// gap of 8 and cells of 20, y drops by 48.
std::unique_ptr<pde::DrawnControl> toggleControl(const _ToggleControl& t, double* y, const UIResRect& radio) {
    *y -= radio.value.y + 2 * radio.value.height;
    auto group = ZRCreateRadioButton(pde::Rect{radio.value.x, *y, radio.value.width, radio.value.height}, 2);
    group->items[0].title = text(t.TrueButtonName);
    group->items[1].title = text(t.FalseButtonName);
    // The state is the index of the chosen button: 0 is the item with the true name, 1 the one
    // with the false name.
    group->state = t.Value ? 0 : 1;
    return group;
}

// Single and multiple selections share the pop-up but keep their lists in different members. Only
// the single one has a Value to match, so for the multiple one the state stays as the new pop-up
// had it.
std::unique_ptr<pde::DrawnControl> selectionControl(const _Control& c, double* y, const UIResRect& popUp) {
    const bool single = c.Type == kQLTControlStaticSelection;
    const _SelectionList& list =
        single ? c.StaticSelectionControl.SelectionList : c.StaticMultipleSelectionControl.SelectionList;
    auto popup = place(y, popUp.value, "", ZRCreatePopUpButton);
    // The count comes from the record, so it is limited to the array's capacity before it is used
    // as an index.
    const size_t n = std::min<size_t>(list.ArraySize, kQLTMaxSelections);
    for (size_t i = 0; i < n; ++i) {
        popup->items.push_back(pde::ControlItem{text(list.Selection[i].Name), "", true, nullptr});
        // The first matching entry wins, because the state is no longer negative afterwards; this
        // relies on a new pop-up starting with a negative state. The Ids are compared over the
        // whole field, not just up to a terminator.
        if (single && popup->state < 0 &&
            std::memcmp(list.Selection[i].Id, c.StaticSelectionControl.Value, sizeof list.Selection[i].Id) == 0)
            popup->state = static_cast<int32_t>(i);
    }
    return popup;
}

void setNumber(pde::DrawnControl* f, int value) {
    if (f) f->text = std::to_string(value);
}

// The date and time fields' defaults; -50 for a display type without them.
int32_t dateTimeSetDefault(_UIControlINFO& node, const _DateAndTimeControl& d) {
    // Gives null for an index the row does not have, so the code below can address views by number
    // for each display type.
    auto slot = [&](size_t i) { return i < node.values.size() ? node.values[i].get() : nullptr; };
    const bool fromDevice = d.DefaultType == 2;
    const _Value& v = d.Value;
    // The numbers follow the order in which dateTimeCreateValue stores the views. With a date in
    // front, year, month and day are at 1, 4 and 7, the hour at 9 and the minute at 12. Type 3 has
    // no date, which puts the hour at 1 and the minute at 4.
    size_t hourSlot = 9;
    switch (node.type) {
    case 1:
    case 2:
    case 4:
        for (size_t i : {1, 4, 7})
            if (slot(i)) slot(i)->text.clear();
        // Values outside the range leave the field empty. A month of 13, or text that atoi reads
        // as 0, shows nothing rather than a wrong date.
        if (fromDevice) {
            if (v.Year < 10000) setNumber(slot(1), v.Year);
            int month = std::atoi(text(v.Month).c_str()), day = std::atoi(text(v.Day).c_str());
            if (month >= 1 && month <= 12) setNumber(slot(4), month);
            if (day >= 1 && day <= 31) setNumber(slot(7), day);
        }
        // Type 2 is a date alone, so there are no time fields to fill.
        if (node.type == 2) return 0;
        break;
    case 3:
        hourSlot = 1;
        break;
    default:
        return -50;
    }
    pde::DrawnControl* hour = slot(hourSlot);
    pde::DrawnControl* minute = slot(hourSlot + 3);
    pde::DrawnControl* zone = node.type == 4 ? slot(14) : nullptr;
    if (hour) hour->text.clear();
    if (minute) minute->text.clear();
    // The zone starts at the item without an offset and keeps it unless the device supplies the
    // default.
    if (zone) zone->state = kTimeZoneNone;
    if (!fromDevice) return 0;
    setNumber(hour, std::atoi(text(v.Hour).c_str()));
    int m = std::atoi(text(v.Minute).c_str());
    if (m >= 0 && m <= 59) setNumber(minute, m);
    if (zone) zone->state = TimeZoneItem(v.TimeZone.Hour, v.TimeZone.Minute);
    return 0;
}

int32_t dateTimeCreateValue(_UIControlINFO& node, double* y, const _DateAndTimeControl& d, const UIResDateTime& t) {
    // Replaces the control kind set by makeRow with the display type, which is what
    // dateTimeSetDefault switches on. From here on the row's type has to be read as a display
    // type.
    node.type = d.DisplayType;
    // Number of views for display types 1 to 4. The date takes 8 and the time 5, so type 1 has 13,
    // and type 4 adds a zone title and pop-up to reach 15. Adding a view below means changing
    // these counts too.
    static constexpr int32_t kViews[] = {13, 8, 5, 15};
    if (d.DisplayType >= 1 && d.DisplayType <= 4) node.count = kViews[d.DisplayType - 1];
    // makeRow set the count to 0, so an unlisted display type ends here and the row keeps only its
    // title.
    if (node.count == 0) return 0;
    node.values.resize(static_cast<size_t>(node.count));
    size_t next = 0;
    // Stores views in creation order, which gives them the slot numbers used by
    // dateTimeSetDefault. A view beyond the counted size is dropped.
    auto put = [&](std::unique_ptr<pde::DrawnControl> view) {
        if (next < node.values.size()) node.values[next++] = std::move(view);
    };
    if (d.DisplayType != 3) {
        put(label(y, t.year.title, t.year.titleFont, "Year"));
        put(field(y, t.year.value, t.year.valueFont, "", false));
        put(label(y, t.yearSlash, t.yearSlashFont, "/"));
        put(label(y, t.month.title, t.month.titleFont, "Month"));
        put(field(y, t.month.value, t.month.valueFont, "", false));
        put(label(y, t.monthSlash, t.monthSlashFont, "/"));
        put(label(y, t.day.title, t.day.titleFont, "Day"));
        put(field(y, t.day.value, t.day.valueFont, "", false));
    }
    if (d.DisplayType != 2) {
        put(label(y, t.hour.title, t.hour.titleFont, "Hour"));
        put(field(y, t.hour.value, t.hour.valueFont, "", false));
        put(label(y, t.hourSlash, t.hourSlashFont, ":"));
        put(label(y, t.minute.title, t.minute.titleFont, "Minute"));
        put(field(y, t.minute.value, t.minute.valueFont, "", false));
    }
    if (d.DisplayType == 4) {
        put(label(y, t.timezone.title, t.timezone.titleFont, "Timezone"));
        auto zone = place(y, t.timezone.value, "", ZRCreatePopUpButton);
        for (std::string& item : TimeZoneItems()) zone->items.push_back(pde::ControlItem{item, "", true, nullptr});
        put(std::move(zone));
    }
    return dateTimeSetDefault(node, d);
}

// Builds one row in two steps, the title first and the value after it, because both lower the same
// y. The kind selects the template group in the first switch and the value's builder in the
// second.
_UIControlINFO makeRow(const _Control& c, double* y, const UIResInfo& info) {
    _UIControlINFO node;
    node.type = c.Type;
    node.count = 1;
    const UIResRect* titleOf = nullptr;
    std::string title = text(c.CustomName);
    switch (c.Type) {
    case kQLTControlString:
    case kQLTControlNumeric:
    case kQLTControlStringSelection:
    case kQLTControlSearchString:
        titleOf = &info.edit;
        break;
    case kQLTControlToggle:
        titleOf = &info.radio;
        break;
    case kQLTControlStaticSelection:
    case kQLTControlStaticMultipleSelection:
    // Borrows the pop-up's title template; the second switch makes no value for this kind.
    case kQLTControlNone:
        titleOf = &info.popUp;
        break;
    case kQLTControlText:
        titleOf = &info.staticText;
        // A text control has no separate value. Its text replaces the custom name as the title,
        // and the count is 0.
        title = text(c.TextControl.Value);
        node.count = 0;
        break;
    case kQLTControlDateAndTime:
        node.count = 0;
        break;
    default:
        break;
    }
    if (c.Type == kQLTControlDateAndTime)
        node.title = label(y, info.dateTime.title, info.dateTime.titleFont, title);
    else if (titleOf)
        node.title = label(y, titleOf->title, titleOf->titleFont, title);
    else
        node.title = label(y, pde::Rect{}, "", title);  // a kind this dialog does not know: the title only

    std::unique_ptr<pde::DrawnControl> value;
    switch (c.Type) {
    case kQLTControlString:
    case kQLTControlNumeric:
    case kQLTControlStringSelection:
    case kQLTControlSearchString:
        value = stringControl(c, y, info.edit);
        break;
    case kQLTControlToggle:
        value = toggleControl(c.ToggleControl, y, info.radio);
        break;
    case kQLTControlStaticSelection:
    case kQLTControlStaticMultipleSelection:
        value = selectionControl(c, y, info.popUp);
        break;
    case kQLTControlDateAndTime:
        // Fills node.values itself, so value stays null and the block below is skipped.
        dateTimeCreateValue(node, y, c.DateAndTimeControl, info.dateTime);
        break;
    default:
        break;
    }
    if (value) {
        node.values.resize(std::max<size_t>(node.values.size(), 1));
        node.values[0] = std::move(value);
    }
    return node;
}

}  // namespace

// strnlen stops at the field's size, so a field filled to its last byte without a terminator is
// still read within its bounds. The smaller of maxBytes and the text's length limits the result.
std::string FieldText(const char* field, size_t size, size_t maxBytes) {
    std::string_view whole(field, strnlen(field, size));
    return std::string(whole.substr(0, QLTUTF8PrefixLength(whole, std::min(maxBytes, whole.size()))));
}

std::vector<std::string> TimeZoneItems() {
    std::vector<std::string> items;
    // v counts hundredths of an hour, so 50 is half an hour. For 550 the division gives 5 and the
    // remainder 50, printed as +5:30; -350 gives -3 and -50, printed as -3:30.
    for (int v = 1200; v >= -1200; v -= 50) {
        char item[16];
        // Zero and the two half hours next to it need their own text: 50 / 100 and -50 / 100 are
        // both 0, so the general format would give each a plus sign.
        if (v == 0)
            std::snprintf(item, sizeof item, "  0:00");
        else if (v == 50)
            std::snprintf(item, sizeof item, " +0:30");
        else if (v == -50)
            std::snprintf(item, sizeof item, " -0:30");
        else
            std::snprintf(item, sizeof item, "%+3d:%02d", v / 100, v % 100 ? 30 : 0);
        items.emplace_back(item);
    }
    items.emplace_back("  --");
    return items;
}

// Finds the item of TimeZoneItems for an offset given as two texts of at most 8 bytes. Text that
// atoi cannot read counts as 0, so two empty fields select 0:00, item 24. The minutes carry their
// own sign and must be -30, 0 or 30.
int32_t TimeZoneItem(const char* hourText, const char* minuteText) {
    const int h = std::atoi(FieldText(hourText, 8).c_str());
    const int m = std::atoi(FieldText(minuteText, 8).c_str());
    if (h < -12 || h > 12 || (m != -30 && m != 0 && m != 30)) return kTimeZoneNone;
    // There are two items to the hour and 0:00 is item 24. For +5:30 this gives 24 - 10 - 1 = 13,
    // and for -3 with -30 it gives 24 + 6 + 1 = 31, matching the places in the list.
    const int item = 24 - 2 * h - (m == 30 ? 1 : 0) + (m == -30 ? 1 : 0);
    return item >= 0 && item <= 48 ? item : kTimeZoneNone;  // +12:30 and -12:30 are not in the list
}

// Pairs each template number with the fields it is measured into, in the order of
// NameServerDlg2M::templates(). The pointers lead into the argument, so it has to outlive the
// result. A null font marks the radio group and the pop-ups, whose font is not stored.
std::array<TemplateSlot, kMeasuredTemplates> TemplateSlots(UIResInfo& i) {
    UIResDateTime& d = i.dateTime;
    return {{{&i.edit.title, &i.edit.titleFont},
             {&i.edit.value, &i.edit.valueFont},
             {&i.radio.title, &i.radio.titleFont},
             {&i.radio.value, nullptr},
             {&i.popUp.title, &i.popUp.titleFont},
             {&i.popUp.value, nullptr},
             {&i.staticText.title, &i.staticText.titleFont},
             {&d.title, &d.titleFont},
             {&d.year.title, &d.year.titleFont},
             {&d.year.value, &d.year.valueFont},
             {&d.yearSlash, &d.yearSlashFont},
             {&d.month.title, &d.month.titleFont},
             {&d.month.value, &d.month.valueFont},
             {&d.monthSlash, &d.monthSlashFont},
             {&d.day.title, &d.day.titleFont},
             {&d.day.value, &d.day.valueFont},
             {&d.hour.title, &d.hour.titleFont},
             {&d.hour.value, &d.hour.valueFont},
             {&d.hourSlash, &d.hourSlashFont},
             {&d.minute.title, &d.minute.titleFont},
             {&d.minute.value, &d.minute.valueFont},
             {&d.timezone.title, &d.timezone.titleFont},
             {&d.timezone.value, nullptr}}};
}

// Stores distances instead of positions. If a title has its lower edge at 200 and the field beside
// it is at y 198 with a height of 22, the field's gap is 200 - 198 - 22 = -20. When place adds the
// height back, y drops by just 2, so the two stay side by side.
void MeasureTemplates(UIResInfo& info, const std::array<const pde::View*, kMeasuredTemplates>& templates,
                      double firstOriginY) {
    auto slots = TemplateSlots(info);
    double above = firstOriginY;
    for (size_t i = 0; i < slots.size(); ++i) {
        const pde::View* t = templates[i];
        // An absent template leaves its slot untouched, and the next one is measured from the last
        // template that was present.
        if (!t) continue;
        pde::Rect r = t->frame;
        if (i == 3) {  // the radio group: its first cell
            const auto* group = dynamic_cast<const pde::Control*>(t);
            // A template that is not a control or has no items is taken to have two cells, which
            // also avoids a division by zero.
            const size_t cells = group && !group->items.empty() ? group->items.size() : 2;
            r.height /= static_cast<double>(cells);
        }
        *slots[i].rect = pde::Rect{r.x, above - t->frame.y - r.height, r.width, r.height};
        if (slots[i].font) *slots[i].font = t->font;
        // The lower edge, in the nib's own coordinates, is the reference for the next gap.
        above = t->frame.y;
    }
}

NameServerRows MakeNameServerRows(const _MiddleServerSetting& record, const UIResInfo& info, double windowHeight) {
    NameServerRows rows;
    rows.windowHeight = windowHeight;
    // Turns the measured distance from the top back into a height: a 400-high window with a
    // distance of 60 starts at 340.
    double y = windowHeight - info.startPosY;
    // The count is kept between 0 and the array's capacity, so a negative or too large one in the
    // record cannot lead outside it.
    const int32_t n = std::clamp<int32_t>(record.ControlList.ArraySize, 0, kQLTMaxControls);
    for (int32_t i = 0; i < n; ++i) rows.controls.push_back(makeRow(record.ControlList.Control[i], &y, info));
    y -= kBottomMargin;
    // If the last row ends at y = 30, taking off the margin gives -70: the growth is 70 and a
    // 400-high window becomes 470. If it ends at 150, then 50 is left and nothing moves.
    if (y < 0) {
        rows.growth = -y;
        rows.windowHeight = windowHeight - y;
        // The extra height appears at the top, so shifting the rows by it keeps their distance
        // from the window's top and leaves the margin free below.
        for (_UIControlINFO& row : rows.controls) {
            ZRMoveControl(row.title.get(), 0, 0, rows.growth);
            for (auto& v : row.values) ZRMoveControl(v.get(), 0, 0, rows.growth);
        }
    }
    return rows;
}

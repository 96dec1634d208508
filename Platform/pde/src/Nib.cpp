/*
 * Builds a window's objects and controls from a property list and wires them together through
 * named outlets. Load creates each object through the class registry, connects it to the owner's
 * outlet of the same name, fills it with its controls, and in a second pass connects the objects
 * to each other. The nib owns all it creates while outlets hold plain pointers, so failure and
 * destruction clear the owner's outlets first. Later calls find objects by pointer or release them
 * one at a time.
 */
#include "Nib.h"

#include <cmath>
#include <optional>

#include "Registry.h"
#include "cf/PropertyList.h"
#include "common/CFUtilities.h"
#include "pde/SettingsFiles.h"
#include "pde/TableView.h"
#include "pde/Tables.h"
#include "pde/Views.h"

namespace pde {

namespace {

// Limits on what one file can make the loader create. Too many objects or controls fail the load,
// while pop-up items past kMaxElements are just left out.
constexpr size_t kMaxObjects = 256;
constexpr size_t kMaxElements = 1024;

// The text under key; empty when it is missing or not a text.
std::string textAt(const cf::Value& dict, const char* key) {
    return CFDictionaryGetValueWithType(dict, key, kZRTypeString).text();
}

// Frame {x, y, width, height} and Font of an object or control; a frame
// that is not four finite numbers is left out.
void readLayout(const cf::Value& spec, View* view) {
    view->font = textAt(spec, "Font");
    cf::Value frame = CFDictionaryGetValueWithType(spec, "Frame", kZRTypeArray);
    if (frame.count() != 4) return;
    // Collected apart first, so a bad fourth number does not leave the view with half a frame.
    double v[4];
    for (size_t i = 0; i < 4; ++i) {
        std::optional<double> n = (*frame.asArray())[i].asReal();
        if (!n || !std::isfinite(*n)) return;
        v[i] = *n;
    }
    view->frame = {v[0], v[1], v[2], v[3]};
}

// A four-character kind; 0 for anything else.
uint32_t kindOf(const std::string& code) {
    if (code.size() != 4) return 0;
    // The fifth byte ends the text, since FourCharCode gets a plain character pointer.
    char c[5] = {code[0], code[1], code[2], code[3], 0};
    return FourCharCode(c);
}

// Creates one control from its dictionary without connecting it. Returns null with *error set for
// an unknown class; an absent class means Control.
std::unique_ptr<View> makeElement(const std::string& className, const cf::Value& spec, std::string* error) {
    uint32_t kind = kindOf(textAt(spec, "Kind"));
    std::unique_ptr<View> element;
    if (className.empty() || className == "Control") {
        element = std::make_unique<Control>(kind);
    } else if (className == "TableView") {
        auto table = std::make_unique<TableView>();
        cf::Value columns = CFDictionaryGetValueWithType(spec, "Columns", kZRTypeArray);
        if (!columns.isNull()) {
            // A given Columns array replaces the default columns altogether, so an empty array
            // leaves the table with none.
            table->columns.clear();
            for (const cf::Value& c : *columns.asArray()) {
                if (c.is(cf::Type::String)) table->columns.push_back(*c.asString());
            }
        }
        element = std::move(table);
    } else if (className == "ZROutlineView") {
        element = std::make_unique<ZROutlineView>();
    } else {
        *error = "unknown control class " + className;
        return nullptr;
    }
    // Title, state and items exist only on controls; for other views these keys have no effect.
    if (auto* control = dynamic_cast<Control*>(element.get())) {
        control->title = textAt(spec, "Title");
        control->text = textAt(spec, "Text");
        cf::Value state = CFDictionaryGetValueWithType(spec, "State", kZRTypeNumber);
        // An absent State or Enabled keeps the value the control was constructed with.
        if (!state.isNull()) control->state = static_cast<int32_t>(*state.asInteger());
        cf::Value enabled = CFDictionaryGetValueWithType(spec, "Enabled", kZRTypeBoolean);
        if (!enabled.isNull()) control->enabled = *enabled.asBoolean();
        // The choices of a pop-up or radio group whose key is no PPD option.
        cf::Value items = CFDictionaryGetValueWithType(spec, "Items", kZRTypeArray);
        for (size_t i = 0; i < items.count() && i < kMaxElements; ++i) {
            cf::Value item = CFArrayGetValueAtIndexWithType(items, static_cast<long>(i), kZRTypeDictionary);
            if (!item.isNull()) control->items.push_back({textAt(item, "Title"), textAt(item, "Keyword"), true, nullptr});
        }
    }
    element->hidden = CFDictionaryGetBoolean(spec, "Hidden");
    readLayout(spec, element.get());
    return element;
}

// Fails when the owner has no outlet of that name, or when the outlet refuses the target's type.
// The text in where names the owner of the outlet in the message.
bool connect(Object* owner, const std::string& outlet, View* target, const std::string& where, std::string* error) {
    OutletBase* o = owner ? owner->FindOutlet(outlet) : nullptr;
    if (!o) {
        *error = where + ": no outlet " + outlet;
        return false;
    }
    if (!o->Connect(target)) {
        *error = where + ": outlet " + outlet + " does not take that object";
        return false;
    }
    return true;
}

}  // namespace

Nib::~Nib() {
    // Outlets of the owner would point at what is ended here.
    for (auto& entry : entries_) {
        // Reaches through owner_, so the owner must still exist when the nib is destroyed. Only
        // outlets that point at this nib's objects are cleared; others keep their target.
        for (OutletBase* o : owner_ ? owner_->Outlets() : std::vector<OutletBase*>()) {
            if (o->Target() == entry->view) o->Connect(nullptr);
        }
    }
}

int Nib::Load(const std::string& path, Object* owner, std::string* error) {
    std::string ignored;
    // Gives the code below a place to write to, so it need not test for a null error each time.
    if (!error) error = &ignored;
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path is taken as the
    // file name.
    std::string file = path.substr(path.rfind('/') + 1);
    cf::Value nib = ReadPropertyListNoFollow(path);
    cf::Value objects = CFDictionaryGetValueWithType(nib, "Objects", kZRTypeArray);
    if (objects.isNull()) {
        *error = file + ": not a nib (no Objects array)";
        return -1;
    }
    if (objects.count() > kMaxObjects) {
        *error = file + ": too many objects";
        return -1;
    }
    owner_ = owner;
    // New objects stay here until everything has succeeded; an early return destroys them and
    // leaves entries_ as it was.
    std::vector<std::unique_ptr<Entry>> made;
    auto fail = [&](const std::string& why) {
        *error = file + ": " + why;
        // Must run before made is destroyed on return, or the owner's outlets would point at dead
        // objects.
        for (OutletBase* o : owner ? owner->Outlets() : std::vector<OutletBase*>()) {
            for (auto& e : made) {
                if (o->Target() == e->view) o->Connect(nullptr);
            }
        }
        return -1;
    };
    for (const cf::Value& spec : *objects.asArray()) {
        auto entry = std::make_unique<Entry>();
        std::string className = textAt(spec, "Class");
        entry->name = textAt(spec, "Name");
        if (className.empty() || entry->name.empty()) return fail("an object without Class or Name");
        entry->object = CreateObjectOfClass(className);
        if (!entry->object) return fail("the class " + className + " of " + entry->name + " is not registered");
        entry->view = dynamic_cast<View*>(entry->object.get());
        if (!entry->view) return fail(entry->name + " (" + className + ") is not a view");
        // Tells the object which nib owns it, so that a release can come back to ReleaseObject.
        ObjectFactoryAccess::SetHome(entry->object.get(), this);
        entry->view->hidden = CFDictionaryGetBoolean(spec, "Hidden");
        readLayout(spec, entry->view);
        if (auto* v = dynamic_cast<PDEView*>(entry->view)) v->title = textAt(spec, "Title");
        Entry* e = entry.get();
        // Stored before its outlet is connected, because fail looks through made to find the
        // outlets to clear.
        made.push_back(std::move(entry));
        if (!connect(owner, e->name, e->view, "the owner", error)) return fail(error->substr(0));

        cf::Value controls = CFDictionaryGetValueWithType(spec, "Controls", kZRTypeArray);
        if (controls.count() > kMaxElements) return fail(e->name + ": too many controls");
        for (size_t i = 0; i < controls.count(); ++i) {
            cf::Value c = controls.at(i);
            std::string outlet = textAt(c, "Outlet");
            if (outlet.empty()) return fail(e->name + ": a control without an Outlet");
            std::string why;
            std::unique_ptr<View> element = makeElement(textAt(c, "Class"), c, &why);
            if (!element) return fail(e->name + "." + outlet + ": " + why);
            if (auto* table = dynamic_cast<TableView*>(element.get()); table && CFDictionaryGetBoolean(c, "DataSource")) {
                // The table view takes its rows from the object that contains it, so that object's
                // class must also be a TableDataSource.
                table->dataSource = dynamic_cast<TableDataSource*>(e->object.get());
                if (!table->dataSource) return fail(e->name + " cannot be the data source of " + outlet);
            }
            if (!connect(e->object.get(), outlet, element.get(), e->name, &why)) return fail(why);
            // Moving the pointer does not move the element, so the outlet connected just above
            // stays valid.
            e->elements.emplace_back(outlet, std::move(element));
        }
    }
    // Outlets between objects, now that all exist.
    for (size_t i = 0; i < objects.count(); ++i) {
        cf::Value connections = CFDictionaryGetValueWithType(objects.at(i), "Connections", kZRTypeDictionary);
        if (connections.isNull()) continue;
        Entry* e = made[i].get();
        for (const auto& [outlet, targetName] : *connections.asDictionary()) {
            const Entry* target = nullptr;
            for (auto& m : made) {
                // The search goes on after a match, so of several objects with one name the last
                // is taken.
                if (targetName.is(cf::Type::String) && m->name == *targetName.asString()) target = m.get();
            }
            if (!target) return fail(e->name + "." + outlet + ": no object of that name");
            std::string why;
            if (!connect(e->object.get(), outlet, target->view, e->name, &why)) return fail(why);
        }
    }
    // Nothing can fail from here on, so the nib takes over the new objects.
    for (auto& m : made) entries_.push_back(std::move(m));
    return 0;
}

// Ends the object together with its controls. A view that is no top-level object of this nib is
// ignored.
void Nib::ReleaseObject(View* object) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if ((*it)->view != object) continue;
        // The name is copied before the erase, which destroys the entry that holds it.
        if (releasedLog) releasedLog->push_back((*it)->name);
        entries_.erase(it);
        return;
    }
}

const Nib::Entry* Nib::entryOf(const View* object) const {
    for (const auto& e : entries_) {
        if (e->view == object) return e.get();
    }
    return nullptr;
}

// Top-level objects are searched first, then controls, for which the name is that of the outlet
// they fill.
std::string Nib::NameOf(const View* object) const {
    if (const Entry* e = entryOf(object)) return e->name;
    for (const auto& e : entries_) {
        for (const auto& [name, element] : e->elements) {
            if (element.get() == object) return name;
        }
    }
    return {};
}

// Gives the elements in file order. The nib still owns them, so the pointers end with the object's
// release. A control or unknown view gives an empty list.
std::vector<View*> Nib::ElementsOf(const View* object) const {
    std::vector<View*> out;
    if (const Entry* e = entryOf(object)) {
        for (const auto& [name, element] : e->elements) out.push_back(element.get());
    }
    return out;
}

}  // namespace pde

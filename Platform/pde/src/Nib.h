// A bundle's nib: a property list that names the objects to create (by
// class, through the registry), the outlet of the owner each one fills, and
// the controls inside each with the outlet they fill. Private.
//
//   Objects (array), each a dictionary:
//     Class        registered class name (a view)
//     Name         the owner's outlet that gets the object
//     Title        window or pane title (optional)
//     Controls     array of dictionaries:
//                    Outlet   the object's outlet that gets the control
//                    Class    "Control" (default), "TableView" or "ZROutlineView"
//                    Kind     four-character control kind ("cbox", "popb", ...)
//                    Title, Text, State, Hidden, Enabled (optional)
//                    Items    choices of a pop-up or radio group without a PPD option:
//                             dictionaries of Title and Keyword
//                    Frame    {x, y, width, height} in points; Font (optional)
//                    Columns  column identifiers of a table view (default "data")
//                    DataSource  true: the object is the table view's data source
//     Connections  dictionary: the object's outlet -> the Name of another object
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pde/Object.h"

namespace pde {

class Nib final : public ObjectHome {
public:
    Nib() = default;
    Nib(const Nib&) = delete;
    Nib& operator=(const Nib&) = delete;
    ~Nib();

    // Creates the objects of the nib file and connects the outlets of owner
    // and of the objects. 0, or -1 with *error; on failure nothing is kept.
    int Load(const std::string& path, Object* owner, std::string* error);

    void ReleaseObject(View* object) override;

    // The name a top-level object or control has in the nib; empty when none.
    std::string NameOf(const View* object) const;
    // The controls (and other elements) of a top-level object.
    std::vector<View*> ElementsOf(const View* object) const;

    // Names of the objects released so far, appended in order.
    std::vector<std::string>* releasedLog = nullptr;

private:
    struct Entry {
        std::string name;
        std::unique_ptr<Object> object;
        View* view = nullptr;
        std::vector<std::pair<std::string, std::unique_ptr<View>>> elements;
    };
    const Entry* entryOf(const View* object) const;
    std::vector<std::unique_ptr<Entry>> entries_;
    Object* owner_ = nullptr;
};

// Sets what only the framework sets on a created object.
class ObjectFactoryAccess {
public:
    static void SetClassName(Object* object, const std::string& name) { object->className_ = name; }
    static void SetHome(Object* object, ObjectHome* home) { object->home_ = home; }
};

}  // namespace pde

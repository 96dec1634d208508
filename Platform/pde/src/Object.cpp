/*
 * Keeps the process-wide table from class name to factory, which lets objects be created from a
 * name string, and links outlets to their owner so they can be found by name. A BundleRegistrar
 * adds entries and takes its own out again when destroyed. The table's mutex guards every access
 * to the map, and the framework's own classes go in ahead of the first creation.
 */
#include "pde/Object.h"

#include <map>
#include <mutex>

#include "Nib.h"
#include "Registry.h"
#include "pde/PlugIn.h"
#include "pde/Views.h"

namespace pde {

Object::~Object() = default;

OutletBase* Object::FindOutlet(std::string_view name) const {
    for (OutletBase* outlet : outlets_) {
        if (name == outlet->Name()) return outlet;
    }
    return nullptr;
}

OutletBase::OutletBase(Object* owner, const char* name) : owner_(owner), name_(name ? name : "") {
    if (owner_) owner_->outlets_.push_back(this);
}

// Target is taken before Clear so that the view is still at hand for ReleaseObject.
void OutletBase::release() {
    View* object = Target();
    Clear();
    if (object && owner_ && owner_->home_) owner_->home_->ReleaseObject(object);
}

namespace {

struct ClassEntry {
    ObjectFactory factory;
    std::string owner;  // the bundle that registered it
};

// Class names are global, as they travel as plain strings.
struct ClassTable {
    std::mutex lock;
    std::map<std::string, ClassEntry, std::less<>> classes;
};

ClassTable& table() {
    // Never deleted, so the static registrar in RegisterFrameworkClasses can still erase its names
    // during exit.
    static ClassTable* shared = new ClassTable;  // lives as long as the process
    return *shared;
}

constexpr size_t kMaxClassName = 255;

}  // namespace

BundleRegistrar::~BundleRegistrar() {
    ClassTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    for (const std::string& name : names_) t.classes.erase(name);
}

int BundleRegistrar::AddClass(const char* name, ObjectFactory factory) {
    if (!name || !*name || !factory || std::string_view(name).size() > kMaxClassName) {
        // Only the first error is kept, so later failures do not hide the cause.
        if (error_.empty()) error_ = "a class without a name or factory";
        return -1;
    }
    ClassTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    auto found = t.classes.find(name);
    if (found != t.classes.end()) {
        if (error_.empty()) error_ = std::string("the class ") + name + " is already registered by " + found->second.owner;
        return -1;
    }
    t.classes.emplace(name, ClassEntry{factory, owner_});
    names_.push_back(name);
    return 0;
}

bool IsClassRegistered(const std::string& name) {
    ClassTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    return t.classes.count(name) != 0;
}

std::unique_ptr<Object> CreateObjectOfClass(const std::string& name) {
    // Must come before the lock is taken: AddClass locks the same non-recursive mutex.
    RegisterFrameworkClasses();
    ObjectFactory factory = nullptr;
    {
        ClassTable& t = table();
        std::lock_guard<std::mutex> hold(t.lock);
        auto found = t.classes.find(name);
        if (found == t.classes.end()) return nullptr;
        // The factory is copied out and called after the lock is released, so a factory that
        // itself uses the table does not deadlock.
        factory = found->second.factory;
    }
    std::unique_ptr<Object> object = factory();
    if (object) ObjectFactoryAccess::SetClassName(object.get(), name);
    return object;
}

void RegisterFrameworkClasses() {
    // Registered once: no bundle may take these names.
    static BundleRegistrar framework("the framework");
    static const bool registered = [] {
        framework.Add<ZROutlineView>("ZROutlineView" ZR_CLASS_SUFFIX);
        framework.Add<::CorePDE>("CorePDE" ZR_CLASS_SUFFIX);
        return true;
    }();
    (void)registered;
}

}  // namespace pde

// Objects that the framework creates by class name, their outlets, and the
// registry a plug-in module fills with its classes.
//
// A plug-in's classes travel between the framework and the bundle as names
// (with the class-name suffix). The module's entry function registers each
// name with a factory; the framework creates the principal class, the
// plug-in object, the common view and every object of a nib only through
// that registry. An outlet is a named member of an object that the nib
// loader connects to an object of the nib by its name.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pde/Objects.h"

// The suffix of every class name that travels as a string.
#define ZR_CLASS_SUFFIX "4C1B7E20_93AF_4D62_B0E8_2F5A61C9D3E7"

namespace pde {

class Object;
class OutletBase;

// Where the objects of a nib live; releasing an outlet's object ends it.
class ObjectHome {
public:
    virtual void ReleaseObject(View* object) = 0;

protected:
    ~ObjectHome() = default;
};

// Base of every class the registry creates.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // The name the object was created by (empty for objects made directly).
    const std::string& ClassName() const { return className_; }
    OutletBase* FindOutlet(std::string_view name) const;
    const std::vector<OutletBase*>& Outlets() const { return outlets_; }

private:
    friend class OutletBase;
    friend class ObjectFactoryAccess;
    std::string className_;
    std::vector<OutletBase*> outlets_;  // in declaration order
    ObjectHome* home_ = nullptr;
};

// A named reference to an object of the nib, declared as a member of its owner.
class OutletBase {
public:
    OutletBase(Object* owner, const char* name);
    OutletBase(const OutletBase&) = delete;
    OutletBase& operator=(const OutletBase&) = delete;

    const char* Name() const { return name_; }
    // Connects the outlet; false when the object is not of the outlet's type.
    virtual bool Connect(View* object) = 0;
    virtual View* Target() const = 0;
    // Releases the object the outlet holds (the nib ends it) and clears the outlet.
    void release();

protected:
    ~OutletBase() = default;
    virtual void Clear() = 0;

private:
    Object* owner_;
    const char* name_;
};

template <class T>
class Outlet final : public OutletBase {
public:
    Outlet(Object* owner, const char* name) : OutletBase(owner, name) {}

    bool Connect(View* object) override {
        T* typed = dynamic_cast<T*>(object);
        if (object && !typed) return false;
        target_ = typed;
        return true;
    }
    View* Target() const override { return target_; }

    T* get() const { return target_; }
    operator T*() const { return target_; }
    T* operator->() const { return target_; }
    explicit operator bool() const { return target_ != nullptr; }

protected:
    void Clear() override { target_ = nullptr; }

private:
    T* target_ = nullptr;
};

// ---------------------------------------------------------------------------
// Registry

using ObjectFactory = std::unique_ptr<Object> (*)();

// A factory that lets no exception leave the module: null when construction fails.
template <class T>
std::unique_ptr<Object> CreateObject() noexcept {
    try {
        return std::make_unique<T>();
    } catch (...) {
        return nullptr;
    }
}

// What a module's entry function registers its classes with.
class ClassRegistrar {
public:
    // 0, or -1 when the name is empty or already taken.
    virtual int AddClass(const char* name, ObjectFactory factory) = 0;

    template <class T>
    int Add(const char* name) {
        return AddClass(name, &CreateObject<T>);
    }

protected:
    ~ClassRegistrar() = default;
};

// True when a class of that name is registered.
bool IsClassRegistered(const std::string& name);
// A new object of the named class, or null when no loaded bundle (nor the
// framework) registers the name.
std::unique_ptr<Object> CreateObjectOfClass(const std::string& name);

}  // namespace pde

// The entry function every plug-in module exports; 0 when all its classes
// are registered. A module defines it as
//   extern "C" ZR_PDE_EXPORT int ZRPDERegisterClasses(pde::ClassRegistrar* r) { ... }
#define ZR_PDE_EXPORT __attribute__((visibility("default")))
extern "C" int ZRPDERegisterClasses(pde::ClassRegistrar* registrar);

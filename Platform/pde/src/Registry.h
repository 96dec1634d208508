// The class registry behind CreateObjectOfClass (private).
#pragma once

#include <string>
#include <vector>

#include "pde/Object.h"

namespace pde {

// Registers the classes of one module; a name already taken, by this
// module or another, makes the whole registration fail.
class BundleRegistrar final : public ClassRegistrar {
public:
    explicit BundleRegistrar(std::string owner) : owner_(std::move(owner)) {}
    BundleRegistrar(const BundleRegistrar&) = delete;
    BundleRegistrar& operator=(const BundleRegistrar&) = delete;
    ~BundleRegistrar();  // unregisters every name it added

    int AddClass(const char* name, ObjectFactory factory) override;

    const std::vector<std::string>& Names() const { return names_; }
    const std::string& Error() const { return error_; }

private:
    std::string owner_;
    std::vector<std::string> names_;
    std::string error_;
};

// The built-in classes a nib may name without a bundle registering them.
void RegisterFrameworkClasses();

}  // namespace pde

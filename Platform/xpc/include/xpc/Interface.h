// A protocol as the two ends of a connection know it: its name, which the
// first frame of every connection carries, and its methods by name.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace xpc {

using Reply = std::function<void(const std::string&)>;

struct Interface {
    std::string protocolName;
    std::vector<std::string> methods;

    std::optional<std::size_t> indexOf(const std::string& method) const {
        for (std::size_t i = 0; i < methods.size(); ++i)
            if (methods[i] == method) return i;
        return std::nullopt;
    }
};

// The object a service exports on a connection: it receives each message as
// the index of its method in the interface and the argument string, and
// calls reply exactly once before it returns.
class ExportedObject {
public:
    virtual ~ExportedObject() = default;
    virtual void invoke(std::size_t method, const std::string& argument, const Reply& reply) = 0;
};

}  // namespace xpc

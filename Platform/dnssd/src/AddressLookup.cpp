/*
 * Turns a dotted service name into an address by asking the Avahi daemon for one reading of the
 * name after another. The name is split before a connection is made, so a name with too few pieces
 * never reaches the daemon. One BonjourResolver then serves all readings. Its resolve call starts
 * a request and runs the poll loop on the calling thread until onResolved fills the Resolution,
 * the client fails or the time is up. The callbacks get plain pointers to result and failed_,
 * which therefore have to outlive the Avahi objects.
 */
#include "dnssd/AddressLookup.h"

#include <arpa/inet.h>
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/simple-watch.h>
#include <syslog.h>

#include <chrono>
#include <memory>

#include "common/TextUtil.h"

namespace {

using Clock = std::chrono::steady_clock;
// The limit holds for one reading, not for the whole lookup: a name with two readings can take
// about two seconds.
constexpr auto kResolveTimeout = std::chrono::seconds(1);

struct PollFree {
    void operator()(AvahiSimplePoll* p) const { avahi_simple_poll_free(p); }
};
struct ClientFree {
    void operator()(AvahiClient* c) const { avahi_client_free(c); }
};
struct ResolverFree {
    void operator()(AvahiServiceResolver* r) const { avahi_service_resolver_free(r); }
};

// The buffer size for IPv6 text is enough for IPv4 as well. An unknown protocol or a failed
// conversion gives no address.
std::optional<std::string> addressText(const AvahiAddress& a) {
    char text[INET6_ADDRSTRLEN] = {};
    if (a.proto == AVAHI_PROTO_INET && inet_ntop(AF_INET, &a.data.ipv4.address, text, sizeof text)) return text;
    if (a.proto == AVAHI_PROTO_INET6 && inet_ntop(AF_INET6, a.data.ipv6.address, text, sizeof text)) return text;
    return std::nullopt;
}

// The flag done tells a lookup that ended without an address from one still running; address is
// empty in both cases.
struct Resolution {
    bool done = false;
    std::optional<std::string> address;
};

void onResolved(AvahiServiceResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char*,
                const char*, const char*, const char*, const AvahiAddress* address, uint16_t, AvahiStringList*,
                AvahiLookupResultFlags, void* userdata) {
    auto* r = static_cast<Resolution*>(userdata);
    // Set before the event is looked at, so that a failure also ends the wait in resolve at once.
    r->done = true;
    if (event != AVAHI_RESOLVER_FOUND) return;
    if (!address) {
        syslog(LOG_NOTICE, "No addresses found for service.");
        return;
    }
    r->address = addressText(*address);
}

// Avahi can call this while avahi_client_new is still running, before client_ is set. That is why
// it gets the address of failed_ and does not go through the client.
void onClientState(AvahiClient*, AvahiClientState state, void* userdata) {
    if (state == AVAHI_CLIENT_FAILURE) *static_cast<bool*>(userdata) = true;
}

// One connection to the daemon, on a private poll loop of the calling thread.
class BonjourResolver {
public:
    bool open() {
        poll_.reset(avahi_simple_poll_new());
        if (!poll_) return false;
        int error = 0;
        client_.reset(avahi_client_new(avahi_simple_poll_get(poll_.get()), AvahiClientFlags(0), onClientState,
                                       &failed_, &error));
        return client_ && !failed_;
    }

    // Tries the unescaped name, or the name as given when that cannot be asked.
    std::optional<std::string> resolve(const BonjourSplit& split) {
        // Declared before resolver and so destroyed after it: the resolver holds a pointer to
        // result for its callback.
        Resolution result;
        std::unique_ptr<AvahiServiceResolver, ResolverFree> resolver;
        if (auto unescaped = PercentUnescape(split.name)) resolver = ask(*unescaped, split, result);
        // Reached when the name has a broken escape or the request could not be created. A request
        // that was made and found nothing is not repeated with the raw name.
        if (!resolver) resolver = ask(std::string(split.name), split, result);
        if (!resolver) return std::nullopt;
        const auto deadline = Clock::now() + kResolveTimeout;
        while (!result.done && !failed_) {
            // Rounded up, because rounding down would turn the last 0.4 ms into 0 and end the wait
            // too early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0 || avahi_simple_poll_iterate(poll_.get(), static_cast<int>(left)) != 0) break;
        }
        return result.address;
    }

private:
    std::unique_ptr<AvahiServiceResolver, ResolverFree> ask(const std::string& name, const BonjourSplit& split,
                                                            Resolution& result) {
        // The views are not zero-terminated, so the C interface needs copies. An empty domain is
        // passed as null, which Avahi takes as the default domain.
        const std::string type(split.type), domain(split.domain);
        return std::unique_ptr<AvahiServiceResolver, ResolverFree>(avahi_service_resolver_new(
            client_.get(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, name.c_str(), type.c_str(),
            domain.empty() ? nullptr : domain.c_str(), AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0), onResolved,
            &result));
    }

    // Declared first, freed last: the client runs on the poll loop.
    std::unique_ptr<AvahiSimplePoll, PollFree> poll_;
    std::unique_ptr<AvahiClient, ClientFree> client_;
    bool failed_ = false;
};

}  // namespace

// Cuts the name at every dot and keeps empty pieces, so a trailing dot adds an empty last piece.
std::vector<BonjourSplit> BonjourSplitPoints(std::string_view fullName) {
    std::vector<std::string_view> pieces;
    for (size_t start = 0;;) {
        const size_t dot = fullName.find('.', start);
        pieces.push_back(fullName.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // Joins neighbouring pieces without copying, by the distance between their pointers. This
    // works because all pieces point into fullName; from must not lie after to.
    auto span = [&](std::string_view from, std::string_view to) {
        const size_t start = static_cast<size_t>(from.data() - fullName.data());
        return fullName.substr(start, static_cast<size_t>(to.data() + to.size() - from.data()));
    };
    std::vector<BonjourSplit> splits;
    // Here i is the last piece of the instance; two pieces for the type and one for the domain
    // must follow. Five pieces give readings for i = 0 and 1. Written as a sum because size() - 3
    // would wrap around for a short name.
    for (size_t i = 0; i + 3 < pieces.size(); ++i)
        splits.push_back({span(pieces[0], pieces[i]), span(pieces[i + 1], pieces[i + 2]), pieces[i + 3]});
    return splits;
}

std::optional<std::string> pdeGetIpAddress_XPC(std::string_view fullName) {
    const std::vector<BonjourSplit> splits = BonjourSplitPoints(fullName);
    if (splits.empty()) return std::nullopt;
    BonjourResolver resolver;
    if (!resolver.open()) return std::nullopt;
    for (const BonjourSplit& split : splits)
        if (auto address = resolver.resolve(split)) return address;
    return std::nullopt;
}

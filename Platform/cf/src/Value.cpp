/*
 * Implements values as shared pointers to constant nodes, so copying a Value copies only a pointer
 * and no holder can change what another sees. The factories build a node with a type tag and a
 * payload, and the typed views check the tag before they touch the payload. The mutable builders
 * work on their own copy of the container, which build() copies again into a new node.
 */
#include "cf/Value.h"

#include <cmath>

namespace cf {

// The tag is needed beside the variant because payloads are shared between types: strings and URLs
// both hold std::string, and reals and dates both hold double. A factory must pair the two
// correctly, or std::get in the views throws.
struct Value::Node {
    Type type;
    std::variant<std::monostate, std::string, int64_t, double, bool, Bytes, Array, Dictionary> v;
};


Value Value::string(std::string s) { return Value(std::make_shared<const Node>(Node{Type::String, std::move(s)})); }
Value Value::url(std::string s) { return Value(std::make_shared<const Node>(Node{Type::URL, std::move(s)})); }
// Integers and reals have the same tag; which alternative the variant holds tells them apart.
Value Value::integer(int64_t n) { return Value(std::make_shared<const Node>(Node{Type::Number, n})); }
Value Value::real(double d) { return Value(std::make_shared<const Node>(Node{Type::Number, d})); }
Value Value::boolean(bool b) { return Value(std::make_shared<const Node>(Node{Type::Boolean, b})); }
Value Value::data(Bytes b) { return Value(std::make_shared<const Node>(Node{Type::Data, std::move(b)})); }
Value Value::date(double s) { return Value(std::make_shared<const Node>(Node{Type::Date, s})); }
Value Value::array(Array a) { return Value(std::make_shared<const Node>(Node{Type::Array, std::move(a)})); }
Value Value::dictionary(Dictionary d) { return Value(std::make_shared<const Node>(Node{Type::Dictionary, std::move(d)})); }

Type Value::type() const { return node_ ? node_->type : Type::Null; }

const std::string* Value::asString() const {
    if (!node_ || (node_->type != Type::String && node_->type != Type::URL)) return nullptr;
    // Points into the shared node, so it is valid only while some Value still holds that node.
    return &std::get<std::string>(node_->v);
}

std::string Value::text() const {
    const std::string* s = asString();
    return s ? *s : std::string();
}

std::optional<int64_t> Value::asInteger() const {
    if (!node_ || node_->type != Type::Number) return std::nullopt;
    if (auto* i = std::get_if<int64_t>(&node_->v)) return *i;
    double d = std::get<double>(node_->v);
    if (!std::isfinite(d)) return std::nullopt;
    // Converting a double outside the int64_t range is undefined, so values near 2^63, about
    // 9.223e18, are pinned to the limits first. Below that, -2.7 becomes -2.
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(d);
}

std::optional<double> Value::asReal() const {
    if (!node_ || node_->type != Type::Number) return std::nullopt;
    if (auto* i = std::get_if<int64_t>(&node_->v)) return static_cast<double>(*i);
    return std::get<double>(node_->v);
}

bool Value::isRealNumber() const {
    return node_ && node_->type == Type::Number && std::holds_alternative<double>(node_->v);
}

std::optional<bool> Value::asBoolean() const {
    if (!node_ || node_->type != Type::Boolean) return std::nullopt;
    return std::get<bool>(node_->v);
}

const Bytes* Value::asData() const {
    if (!node_ || node_->type != Type::Data) return nullptr;
    return &std::get<Bytes>(node_->v);
}

std::optional<double> Value::asDate() const {
    if (!node_ || node_->type != Type::Date) return std::nullopt;
    return std::get<double>(node_->v);
}

const Array* Value::asArray() const {
    if (!node_ || node_->type != Type::Array) return nullptr;
    return &std::get<Array>(node_->v);
}

const Dictionary* Value::asDictionary() const {
    if (!node_ || node_->type != Type::Dictionary) return nullptr;
    return &std::get<Dictionary>(node_->v);
}

Value Value::get(std::string_view key) const {
    const Dictionary* d = asDictionary();
    if (!d) return {};
    // The map's std::less<> compares with a string_view directly, so no std::string is built for
    // the lookup.
    auto it = d->find(key);
    return it == d->end() ? Value() : it->second;
}

Value Value::at(size_t index) const {
    const Array* a = asArray();
    if (!a || index >= a->size()) return {};
    return (*a)[index];
}

size_t Value::count() const {
    if (const Array* a = asArray()) return a->size();
    if (const Dictionary* d = asDictionary()) return d->size();
    return 0;
}

bool Value::operator==(const Value& o) const {
    // The same node, or null on both sides, needs no deep comparison.
    if (node_ == o.node_) return true;
    if (!node_ || !o.node_ || node_->type != o.node_->type) return false;
    // Compares by amount and not by storage, so integer 1 equals real 1.0. Other types must agree
    // in tag, so a URL differs from a string with the same text.
    if (node_->type == Type::Number) return *asReal() == *o.asReal();
    return node_->v == o.node_->v;
}

// A value that is not a dictionary gives an empty builder and no error.
MutableDictionary::MutableDictionary(const Value& from) {
    if (const Dictionary* d = from.asDictionary()) entries_ = *d;
}
void MutableDictionary::set(std::string key, Value v) {
    // Setting null deletes the key, so an absent value can be passed straight on without leaving a
    // null that toXml would refuse.
    if (v.isNull()) { remove(key); return; }
    entries_.insert_or_assign(std::move(key), std::move(v));
}
void MutableDictionary::remove(std::string_view key) {
    auto it = entries_.find(key);
    if (it != entries_.end()) entries_.erase(it);
}
Value MutableDictionary::get(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? Value() : it->second;
}
bool MutableDictionary::contains(std::string_view key) const { return entries_.find(key) != entries_.end(); }

MutableArray::MutableArray(const Value& from) {
    if (const Array* a = from.asArray()) items_ = *a;
}
void MutableArray::insert(size_t index, Value v) {
    // An index past the end appends: 9 in an array of 3 becomes 3.
    if (index > items_.size()) index = items_.size();
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(v));
}
void MutableArray::remove(size_t index) {
    if (index < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}
void MutableArray::set(size_t index, Value v) {
    // Replaces existing elements only and ignores an index past the end. Unlike the dictionary's
    // set, it stores a null as given, keeping the positions of the others.
    if (index < items_.size()) items_[index] = std::move(v);
}
Value MutableArray::at(size_t index) const { return index < items_.size() ? items_[index] : Value(); }

}  // namespace cf

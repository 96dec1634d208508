// Property-list values: an immutable, cheaply copied value (shared inside),
// with mutable builders for dictionaries and arrays.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cf {

enum class Type { Null, String, Number, Boolean, Data, Date, Array, Dictionary, URL };

class Value;
using Bytes = std::vector<uint8_t>;
using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value, std::less<>>;

class Value {
public:
    Value() = default;  // the null value

    static Value string(std::string s);
    static Value url(std::string s);
    static Value integer(int64_t n);
    static Value real(double d);
    static Value boolean(bool b);
    static Value data(Bytes b);
    // Seconds since 2001-01-01 00:00:00 UTC, as property lists count dates.
    static Value date(double seconds);
    static Value array(Array items);
    static Value dictionary(Dictionary entries);

    Type type() const;
    bool isNull() const { return !node_; }
    explicit operator bool() const { return node_ != nullptr; }
    bool is(Type t) const { return type() == t; }

    // Typed views; null or empty when the value has another type.
    const std::string* asString() const;      // strings and URLs
    std::string text() const;                 // a string's or URL's text, else empty
    std::optional<int64_t> asInteger() const; // numbers (reals truncate)
    std::optional<double> asReal() const;     // numbers
    bool isRealNumber() const;                // a number stored as a real
    std::optional<bool> asBoolean() const;
    const Bytes* asData() const;
    std::optional<double> asDate() const;
    const Array* asArray() const;
    const Dictionary* asDictionary() const;

    // Convenience lookups; the null value when absent or of another type.
    Value get(std::string_view key) const;
    Value at(size_t index) const;
    size_t count() const;  // elements of an array or dictionary, else 0

    bool operator==(const Value& other) const;

private:
    struct Node;
    explicit Value(std::shared_ptr<const Node> n) : node_(std::move(n)) {}
    std::shared_ptr<const Node> node_;
};

// A dictionary under construction; build() freezes a copy.
class MutableDictionary {
public:
    MutableDictionary() = default;
    explicit MutableDictionary(const Value& from);
    void set(std::string key, Value v);
    void remove(std::string_view key);
    Value get(std::string_view key) const;
    bool contains(std::string_view key) const;
    size_t count() const { return entries_.size(); }
    const Dictionary& entries() const { return entries_; }
    Value build() const { return Value::dictionary(entries_); }

private:
    Dictionary entries_;
};

class MutableArray {
public:
    MutableArray() = default;
    explicit MutableArray(const Value& from);
    void append(Value v) { items_.push_back(std::move(v)); }
    void insert(size_t index, Value v);
    void remove(size_t index);
    void set(size_t index, Value v);
    Value at(size_t index) const;
    size_t count() const { return items_.size(); }
    const Array& items() const { return items_; }
    Value build() const { return Value::array(items_); }

private:
    Array items_;
};

}  // namespace cf

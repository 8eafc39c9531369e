#pragma once

#include <string>
#include <vector>

namespace calvora::test {

/// A parsed JSON value: just enough JSON for the simulator's control lines.
class SimJson {
public:
    enum class Type {
        Null,
        Bool,
        Number,
        String,
        Array,
        Object
    };

    /// Parses one JSON text; throws std::runtime_error on malformed input.
    static SimJson parse(const std::string& text);
    /// The text as a JSON string literal, quotes included.
    static std::string quote(const std::string& text);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    /// Typed access; each throws std::runtime_error on a different type.
    bool asBool() const;
    double asNumber() const;
    int asInt() const;
    const std::string& asString() const;
    const std::vector<SimJson>& asArray() const;

    /// Member of an object, or nullptr when absent (or not an object).
    const SimJson* find(const std::string& key) const;
    /// Member of an object; throws when absent.
    const SimJson& at(const std::string& key) const;

private:
    class Parser;

    Type type_ = Type::Null;
    bool bool_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<SimJson> items_;    // array elements or object values
    std::vector<std::string> keys_; // object keys, parallel to items_
};

} // namespace calvora::test

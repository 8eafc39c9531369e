/*
 * Turns JSON text into a tree of SimJson values by recursive descent and gives type-checked access
 * to that tree. SimJson::parse runs a Parser that moves a single offset forward through the text;
 * each step starts at that offset and leaves it just past what it consumed. Arrays and objects
 * share one vector of child values, with object keys held in a second vector at the same indexes.
 * Malformed text and access by the wrong type surface as std::runtime_error, while find answers
 * with a null pointer instead.
 */
#include "sim_json.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace calvora::test {

// Keeps a reference to the text, not a copy, so the text must outlive the parser; parse uses it
// only within one expression. Being nested in SimJson, it can fill that class's private fields
// directly.
class SimJson::Parser {
public:
    explicit Parser(const std::string& text) : text_(text) {}

    // Whitespace may follow the value, but nothing else: "1 2" parses the 1, skips the space and
    // fails at offset 2.
    SimJson document()
    {
        SimJson value = parseValue(0);
        skipSpace();
        if (pos_ != text_.size())
            fail("text after the value");
        return value;
    }

private:
    // Bounds the recursion of parseValue, so hostile or runaway nesting throws instead of
    // exhausting the stack. The outermost value has depth 0, so a value may sit inside at most 64
    // containers.
    static constexpr int kMaxDepth = 64;

    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error("malformed JSON (" + what + " at offset " + std::to_string(pos_) + "): " + text_);
    }

    void skipSpace()
    {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }

    // Skips whitespace before looking, so it can move pos_, but it leaves the returned character
    // unconsumed. Callers therefore need no end check of their own.
    char peek()
    {
        skipSpace();
        if (pos_ >= text_.size())
            fail("unexpected end");
        return text_[pos_];
    }

    void expect(char c)
    {
        if (peek() != c)
            fail(std::string("expected '") + c + "'");
        ++pos_;
    }

    // Leaves pos_ alone on a mismatch, so the caller can try one word after another. It skips no
    // whitespace itself, and compare stops at the end of the text, so a cut-off "tru" simply does
    // not match.
    bool literal(const char* word)
    {
        std::string w(word);
        if (text_.compare(pos_, w.size(), w) != 0)
            return false;
        pos_ += w.size();
        return true;
    }

    SimJson parseValue(int depth)
    {
        if (depth > kMaxDepth)
            fail("nesting too deep");
        SimJson value;
        const char c = peek();
        if (c == '{') {
            value.type_ = Type::Object;
            ++pos_;
            if (peek() == '}') {
                ++pos_;
                return value;
            }
            for (;;) {
                // A comma leads back here, so a trailing one as in {"a":1,} fails: the next
                // character is '}' and not a quote.
                if (peek() != '"')
                    fail("expected a key");
                value.keys_.push_back(parseString());
                expect(':');
                // Each key is followed by exactly one value, which keeps keys_ and items_ the same
                // length; find relies on equal indexes.
                value.items_.push_back(parseValue(depth + 1));
                if (peek() == ',') {
                    ++pos_;
                    continue;
                }
                expect('}');
                return value;
            }
        }
        if (c == '[') {
            value.type_ = Type::Array;
            ++pos_;
            if (peek() == ']') {
                ++pos_;
                return value;
            }
            for (;;) {
                value.items_.push_back(parseValue(depth + 1));
                if (peek() == ',') {
                    ++pos_;
                    continue;
                }
                expect(']');
                return value;
            }
        }
        if (c == '"') {
            value.type_ = Type::String;
            value.string_ = parseString();
            return value;
        }
        if (literal("true")) {
            value.type_ = Type::Bool;
            value.bool_ = true;
            return value;
        }
        if (literal("false")) {
            value.type_ = Type::Bool;
            return value;
        }
        // A fresh SimJson already has type Null, so nothing needs to be set.
        if (literal("null"))
            return value;
        return parseNumber();
    }

    SimJson parseNumber()
    {
        const char* begin = text_.c_str() + pos_;
        char* end = nullptr;
        const double number = std::strtod(begin, &end);
        // Numbers are tried last, so any text that starts no other kind of value also ends up
        // here, such as the ']' in "[1,]".
        if (end == begin)
            fail("expected a value");
        pos_ += static_cast<size_t>(end - begin);
        SimJson value;
        value.type_ = Type::Number;
        value.number_ = number;
        return value;
    }

    unsigned hex4()
    {
        if (pos_ + 4 > text_.size())
            fail("short \\u escape");
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text_[pos_++];
            code <<= 4;
            if (h >= '0' && h <= '9')
                code |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f')
                code |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                code |= static_cast<unsigned>(h - 'A' + 10);
            else
                fail("bad \\u escape");
        }
        return code;
    }

    // Picks the shortest UTF-8 form by range, with six payload bits in each continuation byte. For
    // example, 0x20AC takes three bytes: 0xE2, 0x82, 0xAC.
    static void appendUtf8(std::string& out, unsigned code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    std::string parseString()
    {
        ++pos_; // opening quote
        std::string out;
        for (;;) {
            if (pos_ >= text_.size())
                fail("unterminated string");
            const char c = text_[pos_++];
            if (c == '"')
                return out;
            // Bytes other than quote and backslash are copied unchanged, so multi-byte UTF-8 in
            // the text passes straight through.
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size())
                fail("unterminated escape");
            const char e = text_[pos_++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned code = hex4();
                if (code >= 0xD800 && code < 0xDC00 && literal("\\u")) {
                    const unsigned low = hex4();
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, code);
                break;
            }
            default:
                fail("bad escape");
            }
        }
    }

    const std::string& text_;
    size_t pos_ = 0;
};

SimJson SimJson::parse(const std::string& text)
{
    return Parser(text).document();
}

std::string SimJson::quote(const std::string& text)
{
    static const char* const kHex = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool SimJson::asBool() const
{
    if (type_ != Type::Bool)
        throw std::runtime_error("JSON value is not a boolean");
    return bool_;
}

double SimJson::asNumber() const
{
    if (type_ != Type::Number)
        throw std::runtime_error("JSON value is not a number");
    return number_;
}

int SimJson::asInt() const
{
    const double n = asNumber();
    // The range is checked before the cast because converting an out-of-range double to int is
    // undefined. 3.0 passes and 3.5 throws; NaN throws too, as it never equals itself.
    if (n != std::floor(n) || n < -2147483648.0 || n > 2147483647.0)
        throw std::runtime_error("JSON number is not an int: " + std::to_string(n));
    return static_cast<int>(n);
}

const std::string& SimJson::asString() const
{
    if (type_ != Type::String)
        throw std::runtime_error("JSON value is not a string");
    return string_;
}

const std::vector<SimJson>& SimJson::asArray() const
{
    // The check matters because objects keep their member values in items_ as well.
    if (type_ != Type::Array)
        throw std::runtime_error("JSON value is not an array");
    return items_;
}

// Scans in text order, so with duplicate keys the first wins: {"a":1,"a":2} yields 1. The pointer
// refers into this value and is good only as long as it lives unchanged.
const SimJson* SimJson::find(const std::string& key) const
{
    if (type_ != Type::Object)
        return nullptr;
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key)
            return &items_[i];
    return nullptr;
}

// Built on find, so a value that is not an object throws the same "no member" error.
const SimJson& SimJson::at(const std::string& key) const
{
    const SimJson* value = find(key);
    if (!value)
        throw std::runtime_error("JSON object has no member '" + key + "'");
    return *value;
}

} // namespace calvora::test

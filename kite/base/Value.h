// kite::Value: a tagged variant holding nothing, one scalar (byte, int, float,
// double, bool), a string, or a container of further values. ValueVector,
// ValueMap (string keys) and ValueMapIntKey are its containers and the
// in-memory form of property lists and of the engine configuration.
//
// Ownership: a Value is a plain value type (not reference-counted). It owns
// the string or container it holds; copying is deep, moving hands the held
// object over and leaves the source NONE. References returned by the as...
// accessors stay valid until the value changes kind, is assigned over or is
// destroyed.
//
// Conversions are lenient: every accessor answers for every kind with fixed
// rules (see the accessors). Nothing here logs except when memory runs out.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kite {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

class Value {
public:
    enum class Type : int32_t {
        NONE = 0,
        BYTE = 1,
        INTEGER = 2,
        FLOAT = 3,
        DOUBLE = 4,
        BOOLEAN = 5,
        STRING = 6,
        VECTOR = 7,
        MAP = 8,
        INT_KEY_MAP = 9,
    };

    // Kind NONE; lookups that find nothing return a reference to it.
    static const Value Null;

    // Constant-initialised, so Value::Null is usable during static start-up.
    constexpr Value() : _field{}, _type(Type::NONE) {}
    Value(unsigned char v);
    Value(int v);
    Value(float v);
    Value(double v);
    Value(bool v);
    // A null pointer gives an empty STRING.
    Value(const char* v);
    Value(const std::string& v);
    Value(std::string&& v);
    // Containers are copied deeply, or taken over when moved in.
    Value(const ValueVector& v);
    Value(ValueVector&& v);
    Value(const ValueMap& v);
    Value(ValueMap&& v);
    Value(const ValueMapIntKey& v);
    Value(ValueMapIntKey&& v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    // Deep copy. A held string or container of the same kind is kept and
    // refilled; one of another kind is freed. `other` may be an element of
    // this value (v = v.asValueVector()[0]): it is copied before anything
    // held here is freed.
    Value& operator=(const Value& other);
    // Takes the other's payload and kind; the other becomes NONE. `other` may
    // be an element of this value, as for the copy.
    Value& operator=(Value&& other) noexcept;

    // Deep comparison: same kind and equal contents (floats compared exactly).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }

    // Numbers convert between themselves; float and double truncate towards
    // zero and clamp to the int range (NaN gives 0); a bool gives 1 or 0; a
    // string is read like atoi (leading decimal digits, clamped). NONE and
    // containers give 0.
    int asInt() const;
    // The low eight bits of asInt(), or the byte itself.
    unsigned char asByte() const;
    // Strings are read with kite::utils::atof (seven fractional digits).
    float asFloat() const;
    double asDouble() const;
    // Numbers: != 0. Strings: false only for exactly "0" and "false".
    // NONE and containers: false.
    bool asBool() const;
    // Integers in decimal, FLOAT fixed with 7 digits after the point, DOUBLE
    // fixed with 16, booleans "true"/"false", a byte as one character; NONE
    // and containers give the empty text.
    std::string asString() const;

    // The held container. For a value of another kind the read-only forms
    // return ValueVectorNull / ValueMapNull / ValueMapIntKeyNull; the mutable
    // forms return an empty per-thread scratch container that is emptied on
    // every such call, so writes to it are lost (they never alter this value).
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    // A line feed followed by an indented dump of the value (tabs per depth,
    // vector elements numbered from 0, map entries in the map's own order).
    std::string getDescription() const;

    // Frees a held string or container; the kind becomes NONE.
    void clear();
    // Switches to `type`, holding an empty string/container or a zero scalar.
    // Nothing happens when the kind is already `type`.
    void reset(Type type);

private:
    void describe(std::string& out, int depth) const;
    // Copies `other` into this value, which already has other's kind.
    void copyPayload(const Value& other);
    // Stores the text into the held string (kind STRING).
    void assignText(const char* text, size_t length);

    union Payload {
        unsigned char byteVal;
        int intVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    };

    Payload _field;
    Type _type;
};

// Empty containers returned by lookups that find nothing. They exist for the
// whole run.
extern const ValueVector ValueVectorNull;
extern const ValueMap ValueMapNull;
extern const ValueMapIntKey ValueMapIntKeyNull;

} // namespace kite

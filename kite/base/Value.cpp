/*
 * Implements kite::Value, a tagged union holding nothing, a byte, int, float, double or bool in
 * place, or a heap-owned string, vector, map or integer-key map. Most constructors go through
 * reset, which frees the old payload and allocates an empty holder of the new kind, and then fill
 * it by copy. Allocation failures are caught or detected, logged, and leave the value NONE instead
 * of propagating. Assignment and copying are ordered so a value can be assigned from one of its
 * own elements. The as* accessors convert between kinds, and describe writes an indented text
 * dump.
 */
#include "base/Value.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <locale>
#include <new>
#include <sstream>

#include "base/Log.h"
#include "base/Utils.h"  // utils::atof for the string views

namespace kite {

// The const container accessors return these empty containers for a value of another kind.
const Value Value::Null;
const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;

namespace {

void logOutOfMemory(const char* what) {
    log("kite::Value: out of memory while making a %s; the value is left empty", what);
}

// Truncates towards zero and clamps, so huge or NaN numbers stay defined.
int clampToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// Narrows to float; values beyond the float range become infinities, which is
// what the hardware gives but the language leaves undefined.
float narrowToFloat(double v) {
    // For example 1e39 is above FLT_MAX and becomes +infinity; NaN fails both tests and stays NaN.
    if (v > static_cast<double>(FLT_MAX)) return HUGE_VALF;
    if (v < -static_cast<double>(FLT_MAX)) return -HUGE_VALF;
    return static_cast<float>(v);
}

// Reads leading decimal text the way atoi does (blanks, sign, digits), clamped.
int parseInt(const std::string& text) {
    // strtol returns long, which may be wider than int; either way "3000000000" ends as INT_MAX,
    // and text with no leading digits gives 0.
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

template <typename T>
std::string fixedText(T v, int digits) {
    std::ostringstream out;
    // The classic locale keeps the decimal separator a '.' whatever the global locale is, so
    // utils::atof can read the text back.
    out.imbue(std::locale::classic());
    // For example 1.5f with 7 digits gives "1.5000000".
    out << std::fixed << std::setprecision(digits) << v;
    return out.str();
}

// Scratch containers handed out by the mutable accessors for a value of
// another kind; emptied on every such call.
template <typename Container>
Container& emptyScratch() {
    // Being thread_local, each thread has its own scratch, so a call on one thread never empties a
    // reference held on another.
    static thread_local Container scratch;
    scratch.clear();
    return scratch;
}

void appendTabs(std::string& out, int depth) {
    out.append(static_cast<size_t>(depth), '\t');
}

} // namespace

// Each scalar constructor starts from the delegated default and then sets the tag and its field.
Value::Value(unsigned char v) : Value() {
    _type = Type::BYTE;
    _field.byteVal = v;
}

Value::Value(int v) : Value() {
    _type = Type::INTEGER;
    _field.intVal = v;
}

Value::Value(float v) : Value() {
    _type = Type::FLOAT;
    _field.floatVal = v;
}

Value::Value(double v) : Value() {
    _type = Type::DOUBLE;
    _field.doubleVal = v;
}

Value::Value(bool v) : Value() {
    _type = Type::BOOLEAN;
    _field.boolVal = v;
}

// reset may fail and leave the value NONE, so text is assigned only when the string exists; a null
// pointer leaves an empty string.
Value::Value(const char* v) : Value() {
    reset(Type::STRING);
    if (_type == Type::STRING && v) assignText(v, std::char_traits<char>::length(v));
}

Value::Value(const std::string& v) : Value() {
    reset(Type::STRING);
    if (_type == Type::STRING) assignText(v.data(), v.size());
}

// Expects _type STRING with a live string; on failure the whole value drops to NONE rather than
// keep a half-assigned string.
void Value::assignText(const char* text, size_t length) {
    try {
        _field.strVal->assign(text, length);
    } catch (const std::bad_alloc&) {
        logOutOfMemory("string");
        clear();
    }
}

Value::Value(std::string&& v) : Value() {
    // If this allocation fails, v is never moved from and this value stays NONE.
    std::string* s = new (std::nothrow) std::string(std::move(v));
    if (!s) {
        logOutOfMemory("string");
        return;
    }
    _field.strVal = s;
    _type = Type::STRING;
}

// Copy-assigns into the fresh empty vector; a failed element copy empties the whole value.
Value::Value(const ValueVector& v) : Value() {
    reset(Type::VECTOR);
    if (_type == Type::VECTOR) {
        try {
            *_field.vectorVal = v;
        } catch (const std::bad_alloc&) {
            logOutOfMemory("vector");
            clear();
        }
    }
}

Value::Value(ValueVector&& v) : Value() {
    ValueVector* held = new (std::nothrow) ValueVector(std::move(v));
    if (!held) {
        logOutOfMemory("vector");
        return;
    }
    _field.vectorVal = held;
    _type = Type::VECTOR;
}

Value::Value(const ValueMap& v) : Value() {
    reset(Type::MAP);
    if (_type == Type::MAP) {
        try {
            *_field.mapVal = v;
        } catch (const std::bad_alloc&) {
            logOutOfMemory("map");
            clear();
        }
    }
}

Value::Value(ValueMap&& v) : Value() {
    ValueMap* held = new (std::nothrow) ValueMap(std::move(v));
    if (!held) {
        logOutOfMemory("map");
        return;
    }
    _field.mapVal = held;
    _type = Type::MAP;
}

Value::Value(const ValueMapIntKey& v) : Value() {
    reset(Type::INT_KEY_MAP);
    if (_type == Type::INT_KEY_MAP) {
        try {
            *_field.intKeyMapVal = v;
        } catch (const std::bad_alloc&) {
            logOutOfMemory("integer-key map");
            clear();
        }
    }
}

Value::Value(ValueMapIntKey&& v) : Value() {
    ValueMapIntKey* held = new (std::nothrow) ValueMapIntKey(std::move(v));
    if (!held) {
        logOutOfMemory("integer-key map");
        return;
    }
    _field.intKeyMapVal = held;
    _type = Type::INT_KEY_MAP;
}

Value::Value(const Value& other) : Value() {
    reset(other._type);
    // If reset could not allocate, the tags differ and the copy is skipped, leaving NONE.
    if (_type == other._type) copyPayload(other);
}

// Delegates to move assignment, which leaves other as NONE.
Value::Value(Value&& other) noexcept : Value() {
    *this = std::move(other);
}

Value::~Value() {
    clear();
}

Value& Value::operator=(const Value& other) {
    if (this == &other) return *this;
    // `other` may live inside what this value holds (v = v.asValueVector()[0]),
    // so nothing held here is freed before `other` has been copied.
    if (_type == other._type) {
        copyPayload(other);
        return *this;
    }
    // A different kind is built in a temporary first and then moved in, so the old payload is
    // freed only after other has been copied.
    Value copy(other);
    return *this = std::move(copy);
}

void Value::copyPayload(const Value& other) {
    try {
        switch (_type) {
        case Type::NONE: break;
        case Type::BYTE: _field.byteVal = other._field.byteVal; break;
        case Type::INTEGER: _field.intVal = other._field.intVal; break;
        case Type::FLOAT: _field.floatVal = other._field.floatVal; break;
        case Type::DOUBLE: _field.doubleVal = other._field.doubleVal; break;
        case Type::BOOLEAN: _field.boolVal = other._field.boolVal; break;
        case Type::STRING: *_field.strVal = *other._field.strVal; break;
        // Containers are copied aside and then swapped in: `other` may be an
        // element of the container being replaced.
        case Type::VECTOR: {
            ValueVector copy(*other._field.vectorVal);
            _field.vectorVal->swap(copy);
            break;
        }
        case Type::MAP: {
            ValueMap copy(*other._field.mapVal);
            _field.mapVal->swap(copy);
            break;
        }
        case Type::INT_KEY_MAP: {
            ValueMapIntKey copy(*other._field.intKeyMapVal);
            _field.intKeyMapVal->swap(copy);
            break;
        }
        }
    } catch (const std::bad_alloc&) {
        logOutOfMemory("copy");
        clear();
    }
}

Value& Value::operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    // Detach `other` before clearing: it may be an element of what this value
    // holds, and clearing destroys that.
    const Payload payload = other._field;
    const Type type = other._type;
    other._field = Payload{};
    other._type = Type::NONE;
    // For example v = std::move(v.asValueVector()[0]): the element's payload has already been
    // taken, so destroying the vector here frees only an empty element.
    clear();
    _field = payload;
    _type = type;
    return *this;
}

bool Value::operator==(const Value& other) const {
    // The identity check makes a NaN value equal to itself, while two separate NaN values compare
    // unequal.
    if (this == &other) return true;
    // Kinds must match exactly: INTEGER 1 and DOUBLE 1.0 are unequal; containers compare element
    // by element through this same operator.
    if (_type != other._type) return false;
    switch (_type) {
    case Type::NONE: return true;
    case Type::BYTE: return _field.byteVal == other._field.byteVal;
    case Type::INTEGER: return _field.intVal == other._field.intVal;
    case Type::FLOAT: return _field.floatVal == other._field.floatVal;
    case Type::DOUBLE: return _field.doubleVal == other._field.doubleVal;
    case Type::BOOLEAN: return _field.boolVal == other._field.boolVal;
    case Type::STRING: return *_field.strVal == *other._field.strVal;
    case Type::VECTOR: return *_field.vectorVal == *other._field.vectorVal;
    case Type::MAP: return *_field.mapVal == *other._field.mapVal;
    case Type::INT_KEY_MAP: return *_field.intKeyMapVal == *other._field.intKeyMapVal;
    }
    return false;
}

void Value::clear() {
    // Only the four heap kinds own memory; the union is then zeroed so no stale pointer survives.
    switch (_type) {
    case Type::STRING: delete _field.strVal; break;
    case Type::VECTOR: delete _field.vectorVal; break;
    case Type::MAP: delete _field.mapVal; break;
    case Type::INT_KEY_MAP: delete _field.intKeyMapVal; break;
    default: break;
    }
    _field = Payload{};
    _type = Type::NONE;
}

void Value::reset(Type type) {
    // A matching kind keeps its payload untouched, which copyPayload relies on to overwrite in
    // place.
    if (_type == type) return;
    clear();
    switch (type) {
    case Type::NONE: return;
    case Type::BYTE: _field.byteVal = 0; break;
    case Type::INTEGER: _field.intVal = 0; break;
    case Type::FLOAT: _field.floatVal = 0.0f; break;
    case Type::DOUBLE: _field.doubleVal = 0.0; break;
    case Type::BOOLEAN: _field.boolVal = false; break;
    case Type::STRING:
        _field.strVal = new (std::nothrow) std::string();
        if (!_field.strVal) {
            logOutOfMemory("string");
            // Returns before _type is set, and clear already ran, so a failed allocation leaves
            // the value NONE.
            return;
        }
        break;
    case Type::VECTOR:
        _field.vectorVal = new (std::nothrow) ValueVector();
        if (!_field.vectorVal) {
            logOutOfMemory("vector");
            return;
        }
        break;
    case Type::MAP:
        _field.mapVal = new (std::nothrow) ValueMap();
        if (!_field.mapVal) {
            logOutOfMemory("map");
            return;
        }
        break;
    case Type::INT_KEY_MAP:
        _field.intKeyMapVal = new (std::nothrow) ValueMapIntKey();
        if (!_field.intKeyMapVal) {
            logOutOfMemory("integer-key map");
            return;
        }
        break;
    }
    _type = type;
}

int Value::asInt() const {
    switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return _field.intVal;
    case Type::FLOAT: return clampToInt(_field.floatVal);
    case Type::DOUBLE: return clampToInt(_field.doubleVal);
    case Type::BOOLEAN: return _field.boolVal ? 1 : 0;
    // Strings parse leading decimal digits only: "12.9" gives 12 and "abc" gives 0; containers and
    // NONE give 0.
    case Type::STRING: return parseInt(*_field.strVal);
    default: return 0;
    }
}

unsigned char Value::asByte() const {
    if (_type == Type::BYTE) return _field.byteVal;
    // Keeps the low byte of asInt: INTEGER 300 gives 44, -1 gives 255, and FLOAT 2.9 gives 2.
    return static_cast<unsigned char>(static_cast<unsigned int>(asInt()) & 0xFFu);
}

float Value::asFloat() const {
    switch (_type) {
    case Type::BYTE: return static_cast<float>(_field.byteVal);
    case Type::INTEGER: return static_cast<float>(_field.intVal);
    case Type::FLOAT: return _field.floatVal;
    case Type::DOUBLE: return narrowToFloat(_field.doubleVal);
    case Type::BOOLEAN: return _field.boolVal ? 1.0f : 0.0f;
    // Strings are read through utils::atof, so only seven fraction digits count, then narrowed
    // like doubles.
    case Type::STRING: return narrowToFloat(utils::atof(_field.strVal->c_str()));
    default: return 0.0f;
    }
}

double Value::asDouble() const {
    switch (_type) {
    case Type::BYTE: return static_cast<double>(_field.byteVal);
    case Type::INTEGER: return static_cast<double>(_field.intVal);
    case Type::FLOAT: return static_cast<double>(_field.floatVal);
    case Type::DOUBLE: return _field.doubleVal;
    case Type::BOOLEAN: return _field.boolVal ? 1.0 : 0.0;
    case Type::STRING: return utils::atof(_field.strVal->c_str());
    default: return 0.0;
    }
}

bool Value::asBool() const {
    switch (_type) {
    case Type::BYTE: return _field.byteVal != 0;
    case Type::INTEGER: return _field.intVal != 0;
    case Type::FLOAT: return _field.floatVal != 0.0f;
    case Type::DOUBLE: return _field.doubleVal != 0.0;
    case Type::BOOLEAN: return _field.boolVal;
    // Case-sensitive: any string other than exactly "0" or "false" is true, including "False" and
    // "no".
    case Type::STRING: return *_field.strVal != "0" && *_field.strVal != "false";
    default: return false;
    }
}

std::string Value::asString() const {
    switch (_type) {
    // A byte becomes a one-character string with that code, not its decimal digits: 65 gives "A".
    case Type::BYTE: return std::string(1, static_cast<char>(_field.byteVal));
    case Type::INTEGER: return std::to_string(_field.intVal);
    case Type::FLOAT: return fixedText(_field.floatVal, 7);
    // Doubles print with 16 fixed decimals, so 0.1 gives "0.1000000000000000"; floats use 7.
    case Type::DOUBLE: return fixedText(_field.doubleVal, 16);
    case Type::BOOLEAN: return _field.boolVal ? "true" : "false";
    case Type::STRING: return *_field.strVal;
    default: return std::string();
    }
}

ValueVector& Value::asValueVector() {
    // For another kind, writes into the returned scratch never change this value, which keeps its
    // kind.
    return _type == Type::VECTOR ? *_field.vectorVal : emptyScratch<ValueVector>();
}

const ValueVector& Value::asValueVector() const {
    return _type == Type::VECTOR ? *_field.vectorVal : ValueVectorNull;
}

ValueMap& Value::asValueMap() {
    return _type == Type::MAP ? *_field.mapVal : emptyScratch<ValueMap>();
}

const ValueMap& Value::asValueMap() const {
    return _type == Type::MAP ? *_field.mapVal : ValueMapNull;
}

ValueMapIntKey& Value::asIntKeyMap() {
    return _type == Type::INT_KEY_MAP ? *_field.intKeyMapVal : emptyScratch<ValueMapIntKey>();
}

const ValueMapIntKey& Value::asIntKeyMap() const {
    return _type == Type::INT_KEY_MAP ? *_field.intKeyMapVal : ValueMapIntKeyNull;
}

std::string Value::getDescription() const {
    // The leading newline puts the top level's output on a line of its own.
    std::string out("\n");
    describe(out, 0);
    return out;
}

void Value::describe(std::string& out, int depth) const {
    switch (_type) {
    case Type::VECTOR:
        // A nested container follows its "key: " prefix, so it breaks the line before its bracket;
        // a vector under a map key prints "key: ", a newline, one tab, then "[".
        if (depth > 0) out += '\n';
        appendTabs(out, depth);
        out += "[\n";
        for (size_t i = 0; i < _field.vectorVal->size(); ++i) {
            appendTabs(out, depth + 1);
            out += std::to_string(i);
            out += ": ";
            (*_field.vectorVal)[i].describe(out, depth + 1);
        }
        appendTabs(out, depth);
        out += "]\n";
        break;
    case Type::MAP:
        if (depth > 0) out += '\n';
        appendTabs(out, depth);
        out += "{\n";
        for (const auto& entry : *_field.mapVal) {
            appendTabs(out, depth + 1);
            out += entry.first;
            out += ": ";
            entry.second.describe(out, depth + 1);
        }
        appendTabs(out, depth);
        out += "}\n";
        break;
    case Type::INT_KEY_MAP:
        if (depth > 0) out += '\n';
        appendTabs(out, depth);
        out += "{\n";
        for (const auto& entry : *_field.intKeyMapVal) {
            appendTabs(out, depth + 1);
            out += std::to_string(entry.first);
            out += ": ";
            entry.second.describe(out, depth + 1);
        }
        appendTabs(out, depth);
        out += "}\n";
        break;
    default:
        // Scalars print through asString plus a newline, so NONE prints an empty line.
        out += asString();
        out += '\n';
        break;
    }
}

} // namespace kite

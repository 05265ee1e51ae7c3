#include "platform/PropertyList.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Log.h"
#include "base/StringUtils.h"

namespace kite {
namespace PropertyList {

namespace {

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;
using tinyxml2::XMLPrinter;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// How strictly a document is read, and what made a strict reading fail.
struct Reading {
    bool strict = false;
    // The first thing a strict reading found that the writer never writes.
    std::string damage;
    // Entries left out because a key or text of theirs holds a NUL.
    size_t dropped = 0;

    // Notes damage when reading strictly; true when the reading goes on.
    bool tolerate(const std::string& what) {
        if (!strict) return true;
        if (damage.empty()) damage = what;
        return false;
    }
};

// The character a reference (the text between "&#" and ";") stands for;
// kNoCharacter when it stands for none (zero, a surrogate half, beyond
// U+10FFFF), kNotAReference when it is no reference (no digits, a digit of
// another base).
constexpr long kNoCharacter = -1;
constexpr long kNotAReference = -2;

long referencedCharacter(const char* digits, size_t length) {
    unsigned base = 10;
    if (length > 0 && (digits[0] == 'x' || digits[0] == 'X')) {
        base = 16;
        ++digits;
        --length;
    }
    if (length == 0) return kNotAReference;
    long code = 0;
    bool beyond = false;
    for (size_t i = 0; i < length; ++i) {
        const char c = digits[i];
        long digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return kNotAReference;
        }
        if (!beyond) code = code * base + digit;
        if (code > 0x10FFFF) beyond = true;
    }
    if (beyond || code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return kNoCharacter;
    return code;
}

// Appends raw XML text with its entity and character references resolved.
// The parser leaves them to us so that nothing is lost on the way: it would
// end the text at a reference to NUL and drop one to no character at all,
// both without a word. A reference to no character (NUL, a surrogate half,
// beyond U+10FFFF) becomes a NUL inside the text, which no XML text may
// hold, so readers that check their text refuse it. An "&" that starts no
// reference stays as it is; false then, as the writer never writes one.
constexpr size_t kLongestReference = 64;

bool appendDecoded(std::string& out, const char* raw) {
    static const struct {
        const char* name;
        char character;
    } kEntities[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    bool wellFormed = true;
    for (const char* p = raw; *p;) {
        if (*p != '&') {
            const char* run = std::strchr(p, '&');
            const size_t n = run ? static_cast<size_t>(run - p) : std::strlen(p);
            out.append(p, n);
            p += n;
            continue;
        }
        if (p[1] == '#') {
            // References are short; looking no further keeps a text of many
            // "&#" without a ";" linear.
            const size_t span = strnlen(p + 2, kLongestReference);
            const char* end = static_cast<const char*>(std::memchr(p + 2, ';', span));
            if (end) {
                const long code = referencedCharacter(p + 2, static_cast<size_t>(end - p - 2));
                if (code != kNotAReference) {
                    if (code == kNoCharacter) {
                        out += '\0';
                    } else {
                        StringUtils::appendUTF8(out, static_cast<char32_t>(code));
                    }
                    p = end + 1;
                    continue;
                }
            }
        } else {
            bool named = false;
            for (const auto& entity : kEntities) {
                const size_t n = std::strlen(entity.name);
                if (std::strncmp(p + 1, entity.name, n) == 0) {
                    out += entity.character;
                    p += 1 + n;
                    named = true;
                    break;
                }
            }
            if (named) continue;
        }
        wellFormed = false;
        out += *p++;
    }
    return wellFormed;
}

// All the text of an element (text and CDATA children, references
// resolved), so that a comment in the middle does not cut a string. Read
// strictly, the element holds plain text alone, as the writer writes it.
std::string elementText(Reading& reading, const XMLElement* e) {
    std::string text;
    if (e->FirstAttribute()) reading.tolerate(std::string("attributes on a <") + e->Name() + ">");
    for (const XMLNode* child = e->FirstChild(); child; child = child->NextSibling()) {
        const tinyxml2::XMLText* part = child->ToText();
        if (part && part->CData()) {
            reading.tolerate(std::string("a CDATA section in a <") + e->Name() + ">");
            text += part->Value();
        } else if (part) {
            if (!appendDecoded(text, part->Value())) {
                reading.tolerate(std::string("an \"&\" that starts no reference in a <") + e->Name() + ">");
            }
        } else {
            reading.tolerate(std::string("markup in a <") + e->Name() + ">");
        }
    }
    return text;
}

std::string trimmed(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Decimal (or 0x hexadecimal) integer text, kept modulo 2^64 and then cut to
// its low 32 bits, the width of the engine's integers.
bool parseInteger(const std::string& raw, int& out) {
    std::string s = trimmed(raw);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    unsigned base = 10;
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return false;
    uint64_t value = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        value = value * base + digit; // wraps modulo 2^64 by design
    }
    if (negative) value = ~value + 1;
    out = static_cast<int>(static_cast<uint32_t>(value));
    return true;
}

// What the writer writes for an integer: decimal digits with an optional
// sign, within the engine's 32 bits.
bool isPlainInteger(const std::string& raw) {
    std::string s = trimmed(raw);
    size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    if (i == s.size() || s.size() - i > 10) return false;
    for (size_t k = i; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
    }
    const long long value = std::strtoll(s.c_str(), nullptr, 10);
    return value >= INT32_MIN && value <= INT32_MAX;
}

bool parseReal(const std::string& raw, double& out) {
    std::string s = trimmed(raw);
    std::string lower = s;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "nan") {
        out = std::nan("");
        return true;
    }
    if (lower == "inf" || lower == "+inf" || lower == "infinity" || lower == "+infinity") {
        out = HUGE_VAL;
        return true;
    }
    if (lower == "-inf" || lower == "-infinity") {
        out = -HUGE_VAL;
        return true;
    }
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (first != last && *first == '+') ++first;
    if (first == last) return false;
    auto result = std::from_chars(first, last, out);
    return result.ec == std::errc() && result.ptr == last;
}

bool convertElement(Reading& reading, const XMLElement* e, Value& out);

// Read strictly, a container holds elements alone: text between them, a
// comment or anything else is not what the writer writes.
void checkOnlyElements(Reading& reading, const XMLElement* container) {
    if (!reading.strict) return;
    if (container->FirstAttribute()) reading.tolerate(std::string("attributes on a <") + container->Name() + ">");
    for (const XMLNode* child = container->FirstChild(); child; child = child->NextSibling()) {
        if (child->ToElement()) continue;
        const tinyxml2::XMLText* text = child->ToText();
        if (text && !text->CData() && trimmed(text->Value()).empty()) continue;
        reading.tolerate(std::string(text ? "text" : child->ToComment() ? "a comment" : "markup") +
                         " between the entries of a <" + container->Name() + ">");
    }
}

void convertDict(Reading& reading, const XMLElement* dict, ValueMap& out) {
    checkOnlyElements(reading, dict);
    const XMLElement* child = dict->FirstChildElement();
    while (child) {
        if (std::strcmp(child->Name(), "key") != 0) {
            // A value without a key: skip it.
            reading.tolerate(std::string("a <") + child->Name() + "> without a key");
            child = child->NextSiblingElement();
            continue;
        }
        std::string key = elementText(reading, child);
        const XMLElement* valueElement = child->NextSiblingElement();
        if (!valueElement) {
            reading.tolerate("a key without a value");
            break;
        }
        if (std::strcmp(valueElement->Name(), "key") == 0) {
            // A key without a value.
            reading.tolerate("a key without a value");
            child = valueElement;
            continue;
        }
        Value value;
        if (key.find('\0') != std::string::npos) {
            // No property list can hold it: the entry goes, value and all.
            ++reading.dropped;
        } else if (convertElement(reading, valueElement, value)) {
            if (out.count(key)) reading.tolerate("a key given twice");
            out[key] = std::move(value);
        }
        child = valueElement->NextSiblingElement();
    }
}

void convertArray(Reading& reading, const XMLElement* array, ValueVector& out) {
    checkOnlyElements(reading, array);
    for (const XMLElement* child = array->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        Value value;
        if (convertElement(reading, child, value)) out.push_back(std::move(value));
    }
}

// False for kinds that have no engine value (dates, data, unknown elements)
// and for numbers whose text cannot be read; read strictly, each of these
// is damage too. False as well for a string holding a NUL, which is
// dropped and counted, not damage.
bool convertElement(Reading& reading, const XMLElement* e, Value& out) {
    const char* name = e->Name();
    if (std::strcmp(name, "string") == 0) {
        std::string text = elementText(reading, e);
        if (text.find('\0') != std::string::npos) {
            // No property list can hold it: the entry (or element) goes.
            ++reading.dropped;
            return false;
        }
        out = Value(std::move(text));
    } else if (std::strcmp(name, "integer") == 0) {
        const std::string text = elementText(reading, e);
        int v = 0;
        if (!parseInteger(text, v)) {
            reading.tolerate("an <integer> that is not a number");
            return false;
        }
        if (!isPlainInteger(text)) reading.tolerate("an <integer> that is not a plain 32-bit number");
        out = Value(v);
    } else if (std::strcmp(name, "real") == 0) {
        double v = 0;
        if (!parseReal(elementText(reading, e), v)) {
            reading.tolerate("a <real> that is not a number");
            return false;
        }
        out = Value(v);
    } else if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        if (e->FirstChild() || e->FirstAttribute()) reading.tolerate(std::string("a <") + name + "> that is not empty");
        out = Value(name[0] == 't');
    } else if (std::strcmp(name, "dict") == 0) {
        ValueMap map;
        convertDict(reading, e, map);
        out = Value(std::move(map));
    } else if (std::strcmp(name, "array") == 0) {
        ValueVector vector;
        convertArray(reading, e, vector);
        out = Value(std::move(vector));
    } else {
        reading.tolerate(std::string("an element <") + name + "> that holds no value");
        return false;
    }
    return true;
}

// The element holding the document's value (the child of <plist>, or a bare
// root element) when it is a <kind>; null, with the error set, otherwise.
// `what` names the kind in that error. Read strictly, the document holds
// that one value and nothing beside it but its declaration and doctype.
const XMLElement* parseRoot(Reading& reading, tinyxml2::XMLDocument& doc, const char* bytes, size_t length,
                            const char* kind, const char* what, std::string& error) {
    if (!bytes || length == 0) {
        error = "the property list is empty";
        return nullptr;
    }
    if (doc.Parse(bytes, length) != tinyxml2::XML_SUCCESS) {
        error = std::string("malformed XML: ") + doc.ErrorStr();
        return nullptr;
    }
    const XMLElement* root = doc.RootElement();
    if (reading.strict) {
        for (const XMLNode* node = doc.FirstChild(); node; node = node->NextSibling()) {
            if (node->ToDeclaration() || node->ToUnknown() || node == root) continue;
            reading.tolerate(node->ToElement() ? "a second root element" : "markup beside the root element");
        }
    }
    if (root && std::strcmp(root->Name(), "plist") == 0) {
        if (reading.strict) {
            for (const tinyxml2::XMLAttribute* a = root->FirstAttribute(); a; a = a->Next()) {
                if (std::strcmp(a->Name(), "version") != 0) reading.tolerate("an unknown attribute on <plist>");
            }
            for (const XMLNode* child = root->FirstChild(); child; child = child->NextSibling()) {
                if (child == root->FirstChildElement()) continue;
                const tinyxml2::XMLText* text = child->ToText();
                if (text && !text->CData() && trimmed(text->Value()).empty()) continue;
                reading.tolerate("more than one value in <plist>");
            }
        }
        root = root->FirstChildElement();
    }
    if (!root) {
        error = "the property list holds no value";
        return nullptr;
    }
    if (std::strcmp(root->Name(), kind) != 0) {
        error = std::string("the root is <") + root->Name() + ">, not " + what;
        return nullptr;
    }
    return root;
}

// Ends a reading: a strict one that found damage fails with its reason.
bool finish(const Reading& reading, std::string& error) {
    if (reading.damage.empty()) return true;
    error = "it holds " + reading.damage + ", which is never written";
    return false;
}

// --- writing ---

std::string realText(double v, bool single) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "+infinity" : "-infinity";
    char buffer[64];
    std::to_chars_result r = single ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(v))
                                    : std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

// The XML printer of property lists. Strings and keys go out so that a
// reader gives them back unchanged: readers turn carriage returns into line
// feeds and drop text that is nothing but white space, so those characters
// are written as character references there. The printer passes the text
// of PushText, between its entities, through Write, where this is done.
class PlistPrinter : public XMLPrinter {
public:
    void PushString(const std::string& text) {
        _escapeAllSpace = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
            return std::isspace(static_cast<unsigned char>(c)) != 0;
        });
        _escaping = true;
        PushText(text.c_str());
        _escaping = false;
    }

protected:
    using XMLPrinter::Write;
    void Write(const char* data, size_t size) override {
        if (!_escaping) {
            XMLPrinter::Write(data, size);
            return;
        }
        size_t run = 0;
        for (size_t i = 0; i < size; ++i) {
            const char c = data[i];
            if (c == '\r' || (_escapeAllSpace && std::isspace(static_cast<unsigned char>(c)))) {
                XMLPrinter::Write(data + run, i - run);
                char reference[8];
                const int n = std::snprintf(reference, sizeof reference, "&#%d;", c);
                XMLPrinter::Write(reference, static_cast<size_t>(n));
                run = i + 1;
            }
        }
        XMLPrinter::Write(data + run, size - run);
    }

private:
    bool _escaping = false;
    bool _escapeAllSpace = false;
};

void writeValue(PlistPrinter& printer, const Value& value);

void writeMap(PlistPrinter& printer, const ValueMap& map) {
    std::vector<const ValueMap::value_type*> entries;
    entries.reserve(map.size());
    for (const auto& entry : map) entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    printer.OpenElement("dict");
    for (const auto* entry : entries) {
        switch (entry->second.getType()) {
        case Value::Type::NONE:
        case Value::Type::BYTE:
        case Value::Type::INT_KEY_MAP:
            continue; // no property-list form: leave the key out too
        default:
            break;
        }
        printer.OpenElement("key");
        printer.PushString(entry->first);
        printer.CloseElement();
        writeValue(printer, entry->second);
    }
    printer.CloseElement();
}

void writeVector(PlistPrinter& printer, const ValueVector& vector) {
    printer.OpenElement("array");
    for (const Value& v : vector) writeValue(printer, v);
    printer.CloseElement();
}

void writeValue(PlistPrinter& printer, const Value& value) {
    switch (value.getType()) {
    case Value::Type::INTEGER:
        printer.OpenElement("integer");
        printer.PushText(value.asInt());
        printer.CloseElement();
        break;
    case Value::Type::FLOAT:
        printer.OpenElement("real");
        printer.PushText(realText(value.asFloat(), true).c_str());
        printer.CloseElement();
        break;
    case Value::Type::DOUBLE:
        printer.OpenElement("real");
        printer.PushText(realText(value.asDouble(), false).c_str());
        printer.CloseElement();
        break;
    case Value::Type::BOOLEAN:
        printer.OpenElement(value.asBool() ? "true" : "false");
        printer.CloseElement();
        break;
    case Value::Type::STRING:
        printer.OpenElement("string");
        printer.PushString(value.asString());
        printer.CloseElement();
        break;
    case Value::Type::MAP:
        writeMap(printer, value.asValueMap());
        break;
    case Value::Type::VECTOR:
        writeVector(printer, value.asValueVector());
        break;
    case Value::Type::NONE:
    case Value::Type::BYTE:
    case Value::Type::INT_KEY_MAP:
        break; // no property-list form
    }
}

template <typename Body>
std::string document(Body body) {
    PlistPrinter printer;
    printer.PushHeader(false, true);
    printer.PushUnknown("DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    printer.OpenElement("plist");
    printer.PushAttribute("version", "1.0");
    body(printer);
    printer.CloseElement();
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

} // namespace

namespace {

template <typename Container, typename Convert>
bool parseDocument(const char* bytes, size_t length, Container& out, std::string& error, bool strict,
                   const char* kind, const char* what, Convert convert) {
    out.clear();
    // References are resolved here (appendDecoded), not by the parser.
    tinyxml2::XMLDocument doc(false, tinyxml2::PRESERVE_WHITESPACE);
    Reading reading;
    reading.strict = strict;
    const XMLElement* root = parseRoot(reading, doc, bytes, length, kind, what, error);
    if (!root) return false;
    convert(reading, root, out);
    if (reading.dropped > 0) {
        kite::log("PropertyList: left out %zu entr%s whose key or text holds a NUL or a reference to no "
                  "character (such as \"&#0;\"), which no property list can hold",
                  reading.dropped, reading.dropped == 1 ? "y" : "ies");
    }
    if (finish(reading, error)) return true;
    out.clear();
    return false;
}

} // namespace

bool parseMap(const char* bytes, size_t length, ValueMap& out, std::string& error) {
    return parseDocument(bytes, length, out, error, false, "dict", "a dictionary", convertDict);
}

bool parseMapStrictly(const char* bytes, size_t length, ValueMap& out, std::string& error) {
    return parseDocument(bytes, length, out, error, true, "dict", "a dictionary", convertDict);
}

bool parseVector(const char* bytes, size_t length, ValueVector& out, std::string& error) {
    return parseDocument(bytes, length, out, error, false, "array", "an array", convertArray);
}

std::string toXML(const ValueMap& map) {
    return document([&](PlistPrinter& printer) { writeMap(printer, map); });
}

std::string toXML(const ValueVector& vector) {
    return document([&](PlistPrinter& printer) { writeVector(printer, vector); });
}

} // namespace PropertyList
} // namespace kite

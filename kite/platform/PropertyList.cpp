#include "platform/PropertyList.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kite {
namespace PropertyList {

namespace {

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;
using tinyxml2::XMLPrinter;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// All the text of an element (text and CDATA children), so that a comment
// in the middle does not cut a string.
std::string elementText(const XMLElement* e) {
    std::string text;
    for (const XMLNode* child = e->FirstChild(); child; child = child->NextSibling()) {
        if (child->ToText()) text += child->Value();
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

bool convertElement(const XMLElement* e, Value& out);

void convertDict(const XMLElement* dict, ValueMap& out) {
    const XMLElement* child = dict->FirstChildElement();
    while (child) {
        if (std::strcmp(child->Name(), "key") != 0) {
            // A value without a key: skip it.
            child = child->NextSiblingElement();
            continue;
        }
        std::string key = elementText(child);
        const XMLElement* valueElement = child->NextSiblingElement();
        if (!valueElement) break;
        if (std::strcmp(valueElement->Name(), "key") == 0) {
            // A key without a value.
            child = valueElement;
            continue;
        }
        Value value;
        if (convertElement(valueElement, value)) out[key] = std::move(value);
        child = valueElement->NextSiblingElement();
    }
}

void convertArray(const XMLElement* array, ValueVector& out) {
    for (const XMLElement* child = array->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        Value value;
        if (convertElement(child, value)) out.push_back(std::move(value));
    }
}

// False for kinds that have no engine value (dates, data, unknown elements)
// and for numbers whose text cannot be read.
bool convertElement(const XMLElement* e, Value& out) {
    const char* name = e->Name();
    if (std::strcmp(name, "string") == 0) {
        out = Value(elementText(e));
    } else if (std::strcmp(name, "integer") == 0) {
        int v = 0;
        if (!parseInteger(elementText(e), v)) return false;
        out = Value(v);
    } else if (std::strcmp(name, "real") == 0) {
        double v = 0;
        if (!parseReal(elementText(e), v)) return false;
        out = Value(v);
    } else if (std::strcmp(name, "true") == 0) {
        out = Value(true);
    } else if (std::strcmp(name, "false") == 0) {
        out = Value(false);
    } else if (std::strcmp(name, "dict") == 0) {
        ValueMap map;
        convertDict(e, map);
        out = Value(std::move(map));
    } else if (std::strcmp(name, "array") == 0) {
        ValueVector vector;
        convertArray(e, vector);
        out = Value(std::move(vector));
    } else {
        return false;
    }
    return true;
}

// The element holding the document's value (the child of <plist>, or a bare
// root element) when it is a <kind>; null, with the error set, otherwise.
// `what` names the kind in that error.
const XMLElement* parseRoot(tinyxml2::XMLDocument& doc, const char* bytes, size_t length, const char* kind,
                            const char* what, std::string& error) {
    if (!bytes || length == 0) {
        error = "the property list is empty";
        return nullptr;
    }
    if (doc.Parse(bytes, length) != tinyxml2::XML_SUCCESS) {
        error = std::string("malformed XML: ") + doc.ErrorStr();
        return nullptr;
    }
    const XMLElement* root = doc.RootElement();
    if (root && std::strcmp(root->Name(), "plist") == 0) root = root->FirstChildElement();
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

bool parseMap(const char* bytes, size_t length, ValueMap& out, std::string& error) {
    out.clear();
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const XMLElement* root = parseRoot(doc, bytes, length, "dict", "a dictionary", error);
    if (!root) return false;
    convertDict(root, out);
    return true;
}

bool parseVector(const char* bytes, size_t length, ValueVector& out, std::string& error) {
    out.clear();
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const XMLElement* root = parseRoot(doc, bytes, length, "array", "an array", error);
    if (!root) return false;
    convertArray(root, out);
    return true;
}

std::string toXML(const ValueMap& map) {
    return document([&](PlistPrinter& printer) { writeMap(printer, map); });
}

std::string toXML(const ValueVector& vector) {
    return document([&](PlistPrinter& printer) { writeVector(printer, vector); });
}

} // namespace PropertyList
} // namespace kite

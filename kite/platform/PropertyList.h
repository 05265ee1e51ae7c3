// kite::PropertyList: reads and writes XML property lists, the format of
// sprite sheets, lookup dictionaries and the settings store.
//
// Reading maps <string> to STRING, <real> to DOUBLE, <integer> to INTEGER
// (the low 32 bits of the number, so 4294967297 reads as 1), <true/> and
// <false/> to BOOLEAN, <dict> to a ValueMap and <array> to a ValueVector.
// <date>, <data> and unknown elements are left out, with their key. A
// document is accepted with or without the enclosing <plist> element.
// Entity and character references are resolved. A key or string holding a
// NUL, which only a reference can put there (one to NUL, a surrogate half,
// or beyond U+10FFFF, none of them a character), is left out with its entry
// (a dictionary's key and value, an array's element), with one log line for
// the document: no property list can hold it, and the writer would cut the
// text at the NUL, so that "t&#0;" would come back as a second "t".
//
// Read strictly (parseMapStrictly), for files only this writer makes, anything
// it never writes is damage and fails the reading: an element that holds
// no value, a key without a value or a value without a key, a key given
// twice, text, comments or CDATA between or inside entries, attributes, a
// number that is not one (or an integer that is not plain 32-bit decimal),
// a non-empty <true/> or <false/>, an "&" that starts no reference, a second
// root element. The declaration and doctype are not checked.
//
// Writing maps INTEGER to <integer>, FLOAT and DOUBLE to <real> (the shortest
// text that reads back to the same number), BOOLEAN to <true/>/<false/>,
// STRING to <string>, maps (keys sorted) and vectors recursively; NONE, BYTE
// and integer-key maps are left out, with their key. Strings and keys read
// back as written: carriage returns, and text that is only white space, are
// written as character references, which XML readers do not normalise.
//
// Failures are reported by the result and an error text; only the entries
// left out for a NUL are logged. Pure functions, any thread.
#pragma once

#include <cstddef>
#include <string>

#include "base/Value.h"

namespace kite {
namespace PropertyList {

// Parses a document whose root is a dictionary. On failure `out` is emptied
// and `error` says why.
bool parseMap(const char* bytes, size_t length, ValueMap& out, std::string& error);
// The same for a document whose root is an array.
bool parseVector(const char* bytes, size_t length, ValueVector& out, std::string& error);
// parseMap, read strictly (above).
bool parseMapStrictly(const char* bytes, size_t length, ValueMap& out, std::string& error);

// The XML text of a property list holding the map (or the vector).
std::string toXML(const ValueMap& map);
std::string toXML(const ValueVector& vector);

} // namespace PropertyList
} // namespace kite

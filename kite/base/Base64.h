// Base64 with the standard alphabet ("A-Za-z0-9+/", "=" as fill), as used by
// the debug console's upload command and by anything that carries bytes in
// text.
//
// Decoding skips bytes outside the alphabet (line breaks, blanks), stops at
// the first "=", and drops an incomplete last group when the text ends
// without fill; a fill after a single pending symbol is an error.
//
// Ownership: the ...Alloc functions return malloc'd buffers that belong to
// the caller (free() them); on failure *out is null. Pure functions, any
// thread.
#pragma once

#include <cstddef>

namespace kite {

// Decodes `length` bytes of text into `out`, which must hold at least three
// quarters of `length` (rounded down) bytes. Returns 0 on success and 1 on
// error (logged); *outLength receives the number of bytes written either way.
int base64Decode(const unsigned char* in, unsigned int length, unsigned char* out,
                 unsigned int* outLength);
// Decodes into a new buffer. Returns the decoded length; 0 on error (logged)
// or for text that holds nothing.
int base64DecodeAlloc(const unsigned char* in, unsigned int length, unsigned char** out);

// True when the text is base64 in its strict form: alphabet symbols only,
// in whole groups of four, with one or two "=" closing the last group and
// nowhere else. The empty text is strict (it encodes nothing). Decoding is
// lenient; this is for callers that must refuse text that is not base64.
bool base64IsStrict(const unsigned char* in, size_t length);

// Encodes `length` bytes with fill. `out` must hold base64EncodedLength(length)
// bytes plus one for the terminating zero that is written after them.
// Returns the number of characters written (without the zero).
unsigned int base64Encode(const unsigned char* in, unsigned int length, char* out);
// Characters needed for `length` bytes: 4 per started group of 3.
unsigned int base64EncodedLength(unsigned int length);
// Encodes into a new zero-terminated text. Returns its length; 0 (and null)
// for empty input, when the result would not fit in an unsigned int, or when
// memory runs out (logged).
unsigned int base64EncodeAlloc(const unsigned char* in, unsigned int length, char** out);

} // namespace kite

/*
 * Implements base64 coding around a decode table built at compile time from the alphabet string.
 * Decoding packs six bits per recognised symbol into an accumulator and writes three bytes per
 * complete group of four. It finishes a partial group only when an '=' ends the text. Encoding
 * works the other way, turning three bytes into four symbols with '=' fill. The Alloc variants
 * size a malloc'd buffer, call the plain function, and free the buffer again on failure.
 * base64IsStrict checks form only and shares nothing with the others but the table.
 */
#include "base/Base64.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/Log.h"

namespace kite {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 6-bit value of each byte, or -1 for bytes outside the alphabet.
struct DecodeTable {
    signed char value[256];
    // value() zero-fills the array first, because a constexpr constructor must initialise every
    // element before the loops overwrite them.
    constexpr DecodeTable() : value() {
        for (int i = 0; i < 256; ++i) value[i] = -1;
        for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    }
};

constexpr DecodeTable kDecode;

} // namespace

int base64Decode(const unsigned char* in, unsigned int length, unsigned char* out,
                 unsigned int* outLength) {
    unsigned int written = 0;
    unsigned int pending = 0; // symbols of the current group
    uint32_t bits = 0;
    bool filled = false;
    for (unsigned int i = 0; i < length; ++i) {
        unsigned char c = in[i];
        if (c == '=') {
            filled = true;
            break;
        }
        // Indexing by an unsigned char keeps every byte within the table's 256 entries.
        int v = kDecode.value[c];
        if (v < 0) continue; // line breaks, blanks and other noise
        bits = (bits << 6) | static_cast<uint32_t>(v);
        // Four symbols make 24 bits, and bits >> 16, bits >> 8 and the low byte are the three
        // output bytes.
        if (++pending == 4) {
            out[written++] = static_cast<unsigned char>(bits >> 16);
            out[written++] = static_cast<unsigned char>(bits >> 8);
            out[written++] = static_cast<unsigned char>(bits);
            pending = 0;
            bits = 0;
        }
    }
    int result = 0;
    // Without an '=', a trailing partial group is dropped. For example, six symbols with no fill
    // give three bytes, and the last two symbols are ignored.
    if (filled) {
        if (pending == 3) {
            // Three symbols hold 18 bits. Shifting by 10 and by 2 pulls out the top two bytes and
            // leaves the two fill bits behind.
            out[written++] = static_cast<unsigned char>(bits >> 10);
            out[written++] = static_cast<unsigned char>(bits >> 2);
        } else if (pending == 2) {
            // Two symbols hold 12 bits, and shifting by 4 gives the single byte.
            out[written++] = static_cast<unsigned char>(bits >> 4);
        } else if (pending == 1) {
            // A plain diagnostic, not a log line: standard error, no line break.
            std::fputs("base64Decode: encoding incomplete: at least 2 bits missing", stderr);
            result = 1;
        }
    }
    if (outLength) *outLength = written;
    return result;
}

int base64DecodeAlloc(const unsigned char* in, unsigned int length, unsigned char** out) {
    *out = nullptr;
    // Three bytes per four symbols, plus room for a final partial group.
    size_t capacity = static_cast<size_t>(length) / 4 * 3 + 3;
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    if (!buffer) {
        kite::log("Base64Utils: out of memory (%zu bytes)", capacity);
        return 0;
    }
    unsigned int outLength = 0;
    if (base64Decode(in, length, buffer, &outLength) != 0) {
        kite::log("Base64Utils: error decoding");
        std::free(buffer);
        return 0;
    }
    // The decoded length is returned as an int, so a length above INT_MAX cannot be reported and
    // is refused.
    if (outLength > static_cast<unsigned int>(INT_MAX)) {
        kite::log("Base64Utils: decoded data too large");
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    return static_cast<int>(outLength);
}

bool base64IsStrict(const unsigned char* in, size_t length) {
    if (length % 4 != 0) return false;
    for (size_t i = 0; i < length; ++i) {
        if (kDecode.value[in[i]] >= 0) continue;
        // Fill: only in the last two places of the last group, and a fill
        // in the third place needs one in the fourth.
        const bool lastGroup = i + 4 >= length;
        const size_t place = i % 4;
        if (in[i] != '=' || !lastGroup || place < 2 || (place == 2 && in[i + 1] != '=')) return false;
    }
    return true;
}

unsigned int base64EncodedLength(unsigned int length) {
    // For example, 4 bytes give (4 + 2) / 3 = 2 groups, which is 8 characters, and 0 bytes give 0.
    return (length + 2) / 3 * 4;
}

unsigned int base64Encode(const unsigned char* in, unsigned int length, char* out) {
    unsigned int o = 0;
    unsigned int i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t v = (static_cast<uint32_t>(in[i]) << 16) | (static_cast<uint32_t>(in[i + 1]) << 8) |
                     in[i + 2];
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    // For example, 5 bytes leave rest 2 after one full group, giving three symbols and one '='. A
    // rest of 1 gives two symbols and '=='.
    unsigned int rest = length - i;
    if (rest > 0) {
        // Missing bytes count as zero, so the unused low bits of the last symbol are zero.
        uint32_t v = static_cast<uint32_t>(in[i]) << 16;
        if (rest == 2) v |= static_cast<uint32_t>(in[i + 1]) << 8;
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    out[o] = '\0';
    return o;
}

unsigned int base64EncodeAlloc(const unsigned char* in, unsigned int length, char** out) {
    *out = nullptr;
    // Empty input returns 0 without allocating, which leaves *out null.
    if (length == 0) return 0;
    // The encoded text must fit in an unsigned int, with its zero.
    if (length > (UINT_MAX - 1) / 4 * 3) {
        kite::log("Base64Utils: %u bytes are too many to encode", length);
        return 0;
    }
    unsigned int textLength = base64EncodedLength(length);
    auto* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(textLength) + 1));
    if (!buffer) {
        kite::log("Base64Utils: out of memory (%u bytes)", textLength + 1);
        return 0;
    }
    *out = buffer;
    return base64Encode(in, length, buffer);
}

} // namespace kite

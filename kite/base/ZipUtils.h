// kite::ZipUtils: recognises and unwraps compressed resources before the
// image loader looks at them: zlib or gzip streams, and the engine's KTZ
// container (a 16-byte header in front of a zlib stream).
//
// KTZ header, multi-byte fields big-endian: signature "KTZ!" (plain) or
// "KTZp" (enciphered), 16-bit compression type (0 = zlib), 16-bit version,
// 32 reserved bits, 32-bit uncompressed length; the zlib stream follows.
// Enciphered bodies cannot be read: this build has no key for them.
//
// Ownership: every output buffer comes from malloc and belongs to the caller
// (free() it). On failure nothing is handed out and *out is null.
//
// Limits: no result may exceed MAX_INFLATED_SIZE (256 MiB); sizes declared by
// the data are checked against it and against what the input can hold.
// Malformed input gives a log line and the failure result. All functions are
// pure apart from their outputs and may run on any thread.
#pragma once

#include <cstdint>

namespace kite {

class ZipUtils {
public:
    static constexpr int64_t MAX_INFLATED_SIZE = 256LL * 1024 * 1024;

    // Inflates a zlib or gzip stream (the header is recognised) into a new
    // buffer. Returns its length, 0 on failure; a valid stream that holds no
    // bytes also gives 0, with *out null and nothing allocated.
    static int64_t inflateMemory(const unsigned char* in, int64_t inLength, unsigned char** out);
    // As inflateMemory, starting with a buffer of `outLengthHint` bytes that
    // doubles as needed.
    static int64_t inflateWithSizeHint(const unsigned char* in, int64_t inLength,
                                       unsigned char** out, int64_t outLengthHint);
    // The worker of both: returns zlib's status (Z_OK on success) and sets
    // *out and *outLength. On failure *out is freed and null, *outLength 0;
    // an empty stream is Z_OK with *out null and *outLength 0.
    static int inflateIntoGrowingBuffer(const unsigned char* in, int64_t inLength,
                                        unsigned char** out, int64_t* outLength,
                                        int64_t outLengthHint);

    // At least 16 bytes beginning with "KTZ!" or "KTZp".
    static bool isKTZBuffer(const unsigned char* buffer, int64_t length);
    // At least 2 bytes beginning with 0x1F 0x8B.
    static bool isGZipBuffer(const unsigned char* buffer, int64_t length);
    // Unwraps a KTZ container into a new buffer of exactly the declared
    // length. Returns that length, or -1.
    static int64_t inflateKTZBuffer(const unsigned char* buffer, int64_t length,
                                    unsigned char** out);
};

} // namespace kite

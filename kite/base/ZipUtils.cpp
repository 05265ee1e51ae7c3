/*
 * Decompresses zlib, gzip and KTZ data held in memory, using zlib. inflateMemory and
 * inflateWithSizeHint both go through inflateIntoGrowingBuffer, which inflates into a malloc'd
 * buffer that doubles until the stream ends or MAX_INFLATED_SIZE is reached. inflateKTZBuffer
 * instead checks the 16-byte header and inflates the body in one uncompress call, into a buffer of
 * exactly the declared size. No state is shared between calls.
 */
#include "base/ZipUtils.h"

#include <zlib.h>

#include <cstdlib>

#include "base/Log.h"

namespace kite {

namespace {

// Size of the first buffer for inflateMemory; larger output doubles it, so 256 KiB reaches the 256
// MiB cap after ten doublings.
constexpr int64_t kDefaultFirstBuffer = 256 * 1024;
// Bytes in front of a KTZ body; isKTZBuffer requires at least this many, so every header field can
// be read.
constexpr int64_t kKTZHeaderSize = 16;
// deflate cannot expand data by more than about 1032:1.
constexpr int64_t kMaxDeflateRatio = 1032;

// Combines four bytes, most significant first: 00 00 01 02 gives 258.
uint32_t readBigEndian32(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

uint16_t readBigEndian16(const unsigned char* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

} // namespace

int ZipUtils::inflateIntoGrowingBuffer(const unsigned char* in, int64_t inLength,
                                       unsigned char** out, int64_t* outLength,
                                       int64_t outLengthHint) {
    *out = nullptr;
    *outLength = 0;
    // The upper bound keeps inLength within zlib's 32-bit avail_in; nothing has been allocated
    // yet.
    if (!in || inLength <= 0 || inLength > static_cast<int64_t>(UINT32_MAX)) {
        kite::log("ZipUtils: nothing to inflate (%lld bytes)", static_cast<long long>(inLength));
        return Z_DATA_ERROR;
    }
    // The hint is clamped to 1..MAX_INFLATED_SIZE, so the first allocation is never zero bytes and
    // avail_out always fits in a uInt.
    int64_t bufferSize = outLengthHint;
    if (bufferSize < 1) bufferSize = 1;
    if (bufferSize > MAX_INFLATED_SIZE) bufferSize = MAX_INFLATED_SIZE;

    auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bufferSize)));
    if (!buffer) {
        kite::log("ZipUtils: out of memory (%lld bytes)", static_cast<long long>(bufferSize));
        return Z_MEM_ERROR;
    }

    // Zeroing leaves zalloc, zfree and opaque null, so zlib uses its default allocator.
    z_stream stream{};
    // zlib declares next_in non-const; inflate only reads through it.
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(bufferSize);
    // 15 + 32: a zlib or a gzip header is recognised automatically.
    int status = inflateInit2(&stream, 15 + 32);
    if (status != Z_OK) {
        kite::log("ZipUtils: cannot start inflating (%d)", status);
        std::free(buffer);
        return status;
    }

    // Each pass inflates until the input is used up or the output space is full; only a full
    // buffer leads to another pass.
    for (;;) {
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) break;
        // No preset dictionary is ever supplied, so a stream that asks for one is treated as
        // damaged.
        if (status == Z_NEED_DICT) status = Z_DATA_ERROR;
        const bool full = stream.avail_out == 0;
        // Growing helps only when the output is full; any other status, and
        // a stream that needs input it will never get, is final.
        if (!full || (status != Z_OK && status != Z_BUF_ERROR)) {
            if (status == Z_OK || status == Z_BUF_ERROR) status = Z_DATA_ERROR; // truncated
            kite::log("ZipUtils: the compressed data is damaged or truncated (%d)", status);
            break;
        }
        // A buffer already at the cap that is full with output still pending means the result
        // would exceed MAX_INFLATED_SIZE.
        if (bufferSize >= MAX_INFLATED_SIZE) {
            kite::log("ZipUtils: inflated data exceeds %lld bytes",
                      static_cast<long long>(MAX_INFLATED_SIZE));
            status = Z_MEM_ERROR;
            break;
        }
        int64_t newSize = bufferSize * 2;
        if (newSize > MAX_INFLATED_SIZE) newSize = MAX_INFLATED_SIZE;
        // realloc keeps the bytes inflated so far; if it fails, the old buffer is still owned here
        // and is freed after the loop.
        auto* grown = static_cast<unsigned char*>(std::realloc(buffer, static_cast<size_t>(newSize)));
        if (!grown) {
            kite::log("ZipUtils: out of memory (%lld bytes)", static_cast<long long>(newSize));
            status = Z_MEM_ERROR;
            break;
        }
        buffer = grown;
        // Output resumes right after the bytes already written, in the newly added half.
        stream.next_out = buffer + bufferSize;
        stream.avail_out = static_cast<uInt>(newSize - bufferSize);
        bufferSize = newSize;
    }

    // On every failure the stream is ended and the buffer freed, so *out stays null as set at the
    // start.
    if (status != Z_STREAM_END) {
        inflateEnd(&stream);
        std::free(buffer);
        return status;
    }
    // Bytes written are the buffer size less the unused tail: 512 KiB with 100 KiB left gives 412
    // KiB.
    const int64_t length = bufferSize - static_cast<int64_t>(stream.avail_out);
    status = inflateEnd(&stream);
    // An empty stream is valid, but a zero length reads as failure to the
    // callers: hand out no buffer they would not know to free.
    if (status != Z_OK || length == 0) {
        if (length == 0) kite::log("ZipUtils: the compressed data holds no bytes");
        std::free(buffer);
        return status;
    }
    *out = buffer;
    *outLength = length;
    return Z_OK;
}

int64_t ZipUtils::inflateWithSizeHint(const unsigned char* in, int64_t inLength,
                                      unsigned char** out, int64_t outLengthHint) {
    int64_t outLength = 0;
    int status = inflateIntoGrowingBuffer(in, inLength, out, &outLength, outLengthHint);
    // The worker has already left *out null on failure, so the caller gets a null buffer and 0 in
    // every failing case.
    if (status != Z_OK) {
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    // An empty stream also arrives here, giving 0 with *out null.
    return outLength;
}

int64_t ZipUtils::inflateMemory(const unsigned char* in, int64_t inLength, unsigned char** out) {
    return inflateWithSizeHint(in, inLength, out, kDefaultFirstBuffer);
}

// Only the signature is checked here; version, type and sizes are judged by inflateKTZBuffer.
bool ZipUtils::isKTZBuffer(const unsigned char* buffer, int64_t length) {
    if (!buffer || length < kKTZHeaderSize) return false;
    return buffer[0] == 'K' && buffer[1] == 'T' && buffer[2] == 'Z' &&
           (buffer[3] == '!' || buffer[3] == 'p');
}

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, int64_t length) {
    if (!buffer || length < 2) return false;
    return buffer[0] == 0x1F && buffer[1] == 0x8B;
}

int64_t ZipUtils::inflateKTZBuffer(const unsigned char* buffer, int64_t length,
                                   unsigned char** out) {
    *out = nullptr;
    if (!isKTZBuffer(buffer, length)) {
        kite::log("ZipUtils: not a KTZ container (%lld bytes)", static_cast<long long>(length));
        return -1;
    }
    // Bytes 8 to 11 are reserved and never read.
    const uint16_t compressionType = readBigEndian16(buffer + 4);
    const uint16_t version = readBigEndian16(buffer + 6);
    const uint32_t declared = readBigEndian32(buffer + 12);
    // An enciphered container is turned away before its version or type is looked at.
    if (buffer[3] == 'p') {
        // Enciphered bodies need a key that this build does not have.
        kite::log("ZipUtils: enciphered KTZ data (\"KTZp\") cannot be read: no key is set");
        return -1;
    }
    if (version > 2 || compressionType != 0) {
        kite::log("ZipUtils: unsupported KTZ version %u or compression type %u", version,
                  compressionType);
        return -1;
    }
    // Never negative, since isKTZBuffer guaranteed the 16 header bytes. The declared size must be
    // nonzero and within the cap. For a body under the cap it must also be at most bodyLength *
    // 1032 + 64: a 1000-byte body may declare up to 1,032,064 bytes.
    const int64_t bodyLength = length - kKTZHeaderSize;
    // bodyLength is checked first, so the product cannot overflow.
    if (declared == 0 || static_cast<int64_t>(declared) > MAX_INFLATED_SIZE ||
        (bodyLength < MAX_INFLATED_SIZE &&
         static_cast<int64_t>(declared) > bodyLength * kMaxDeflateRatio + 64)) {
        kite::log("ZipUtils: KTZ data declares an implausible size of %u bytes from %lld",
                  declared, static_cast<long long>(bodyLength));
        return -1;
    }
    // declared is at most 256 MiB here, so the allocation is bounded.
    auto* result = static_cast<unsigned char*>(std::malloc(declared));
    if (!result) {
        kite::log("ZipUtils: out of memory (%u bytes)", declared);
        return -1;
    }
    // uncompress takes the room available in destLength and returns the bytes produced there; it
    // reads the zlib format only, so a gzip body fails.
    uLongf destLength = declared;
    int status = uncompress(result, &destLength, buffer + kKTZHeaderSize,
                            static_cast<uLong>(bodyLength));
    // The output must match the declared length exactly; a body that inflates to fewer or more
    // bytes is rejected.
    if (status != Z_OK || destLength != declared) {
        kite::log("ZipUtils: the KTZ body is damaged (%d, %lu of %u bytes)", status,
                  static_cast<unsigned long>(destLength), declared);
        std::free(result);
        return -1;
    }
    *out = result;
    return declared;
}

} // namespace kite

/*
 * Decodes a TGA file already in memory into a TgaRecord. loadTga allocates the record and has
 * readTgaHeader check the header and find where the pixels start. For run-length files it then
 * checks the stream can hold the image at all, allocates the pixel buffer, and reads the pixels
 * with readTgaPixels or readTgaRlePixels. Both of those turn BGR(A) into RGB(A). It then mirrors
 * right-to-left rows and flips bottom-up images. Every failure after the record exists is reported
 * through record->status, with pixelData freed and null.
 */
#include "renderer/TgaLoader.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "renderer/Image.h" // acceptSize
#include "renderer/LittleEndian.h"

namespace kite {

namespace {

// The fixed TGA header is 18 bytes. The image ID, the colour map and the pixels follow it.
constexpr int64_t kHeaderSize = 18;

// Widened to 64 bits before multiplying, so the largest header, 65535 x 65535, cannot overflow.
int64_t pixelCount(const TgaRecord* record) {
    return static_cast<int64_t>(record->width) * record->height;
}

// Whole bytes only. The accepted depths of 8, 16, 24 and 32 give 1, 2, 3 and 4.
int bytesPerPixel(const TgaRecord* record) {
    return record->depth / 8;
}

// BGR(A) to RGB(A) for 24- and 32-bit pixels.
void swapRedBlue(unsigned char* pixel, int bytes) {
    // 16-bit and 8-bit grey pixels are left as they are, since only 3- and 4-byte pixels have
    // separate blue and red bytes.
    if (bytes >= 3) {
        std::swap(pixel[0], pixel[2]);
    }
}

// Reverses each row in place for files whose descriptor bit 4 marks right-to-left storage. With an
// odd width the middle pixel stays put; for width 5, pixels 0↔4 and 1↔3 swap.
void mirrorRows(TgaRecord* record) {
    const int bpp = bytesPerPixel(record);
    for (int y = 0; y < record->height; ++y) {
        unsigned char* row = record->pixelData + static_cast<int64_t>(y) * record->width * bpp;
        for (int left = 0, right = record->width - 1; left < right; ++left, --right) {
            for (int b = 0; b < bpp; ++b) {
                std::swap(row[left * bpp + b], row[right * bpp + b]);
            }
        }
    }
}

} // namespace

bool readTgaHeader(const unsigned char* bytes, int64_t length, TgaRecord* record, int64_t* pixelOffset) {
    if (length < kHeaderSize) {
        record->status = TGA_ERROR_MEMORY;
        return false;
    }
    // Fixed header offsets: 2 is the image type, 12 and 14 are the little-endian width and height,
    // 16 is the depth and 17 is the descriptor.
    record->imageType = bytes[2];
    record->width = readLittleEndian16(bytes + 12);
    record->height = readLittleEndian16(bytes + 14);
    record->depth = bytes[16];
    const uint8_t descriptor = bytes[17];
    record->alphaBits = descriptor & 0x0F;
    // Bit 5 set: the first row is the top one; clear: the bottom one.
    record->needsFlip = (descriptor & 0x20) ? 0 : 1;

    // Types 1 and 9 are colour-mapped. They get their own status so callers can tell them apart
    // from other unsupported types.
    if (record->imageType == 1 || record->imageType == 9) {
        record->status = TGA_ERROR_INDEXED_COLOR;
        return false;
    }
    // Only types 2 and 10 at 16, 24 or 32 bits, or type 3 at 8 bits, get past here. For example,
    // type 3 at 16 bits is refused.
    const bool trueColour = record->imageType == 2 || record->imageType == 10;
    const bool grey = record->imageType == 3;
    if (!(trueColour && (record->depth == 16 || record->depth == 24 || record->depth == 32)) &&
        !(grey && record->depth == 8)) {
        record->status = TGA_ERROR_UNSUPPORTED;
        return false;
    }
    // The zero check comes first, so Image::acceptSize only ever sees a non-empty image.
    if (record->width == 0 || record->height == 0 ||
        !Image::acceptSize("TGA", record->width, record->height, static_cast<uint64_t>(bytesPerPixel(record)))) {
        record->status = TGA_ERROR_SIZE;
        return false;
    }
    // The image ID and any colour map come before the pixels.
    int64_t offset = kHeaderSize + bytes[0];
    // A colour map can be present even in a true-colour file; it is skipped, never used. With an
    // ID length of 4 and 256 entries of 24 bits, entryBytes = (24 + 7) / 8 = 3, so offset = 18 + 4
    // + 768 = 790.
    if (bytes[1] == 1) {
        const int64_t entries = readLittleEndian16(bytes + 5);
        const int64_t entryBytes = (bytes[7] + 7) / 8;
        offset += entries * entryBytes;
    }
    // A pixel offset equal to length is accepted here. The pixel readers then catch the missing
    // data.
    if (offset > length) {
        record->status = TGA_ERROR_READING_FILE;
        return false;
    }
    *pixelOffset = offset;
    return true;
}

bool readTgaPixels(const unsigned char* bytes, int64_t length, int64_t pixelOffset, TgaRecord* record) {
    const int bpp = bytesPerPixel(record);
    const int64_t size = pixelCount(record) * bpp;
    // pixelOffset is at most length after readTgaHeader, so the subtraction cannot go negative.
    if (length - pixelOffset < size) {
        record->status = TGA_ERROR_READING_FILE;
        return false;
    }
    std::memcpy(record->pixelData, bytes + pixelOffset, static_cast<size_t>(size));
    // The swap runs after the copy, in the caller's buffer, so the input bytes are never changed.
    for (int64_t i = 0; i < pixelCount(record); ++i) {
        swapRedBlue(record->pixelData + i * bpp, bpp);
    }
    return true;
}

bool readTgaRlePixels(const unsigned char* bytes, int64_t length, int64_t pixelOffset, TgaRecord* record) {
    const int bpp = bytesPerPixel(record);
    const int64_t total = pixelCount(record);
    int64_t written = 0;
    int64_t at = pixelOffset;
    // Each packet is one header byte. The low 7 bits plus one give a count of 1 to 128 pixels.
    // With the top bit set, one pixel follows and is repeated; otherwise that many literal pixels
    // follow. For example, 0x85 gives 6 copies of one pixel and 0x05 gives 6 literal pixels.
    while (written < total) {
        if (at >= length) {
            record->status = TGA_ERROR_READING_FILE; // the stream ends early
            return false;
        }
        const unsigned char packet = bytes[at++];
        const int64_t count = (packet & 0x7F) + 1;
        // A packet may not write past the image's last pixel, so pixelData is never overrun.
        if (count > total - written) {
            record->status = TGA_ERROR_READING_FILE; // runs past the image
            return false;
        }
        unsigned char* out = record->pixelData + written * bpp;
        if (packet & 0x80) {
            if (length - at < bpp) {
                record->status = TGA_ERROR_READING_FILE;
                return false;
            }
            // Four bytes is enough, because the header allows at most 32-bit pixels.
            unsigned char pixel[4];
            std::memcpy(pixel, bytes + at, static_cast<size_t>(bpp));
            swapRedBlue(pixel, bpp);
            at += bpp;
            for (int64_t i = 0; i < count; ++i) {
                std::memcpy(out + i * bpp, pixel, static_cast<size_t>(bpp));
            }
        } else {
            if (length - at < count * bpp) {
                record->status = TGA_ERROR_READING_FILE;
                return false;
            }
            std::memcpy(out, bytes + at, static_cast<size_t>(count * bpp));
            for (int64_t i = 0; i < count; ++i) {
                swapRedBlue(out + i * bpp, bpp);
            }
            at += count * bpp;
        }
        written += count;
    }
    return true;
}

// Swaps row y with row height-1-y through one scratch row. With an odd height the middle row stays
// put; for height 5, rows 0↔4 and 1↔3 swap and row 2 does not move.
bool flipTgaRows(TgaRecord* record) {
    const int64_t rowBytes = static_cast<int64_t>(record->width) * bytesPerPixel(record);
    unsigned char* row = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(rowBytes)));
    if (row == nullptr) {
        record->status = TGA_ERROR_MEMORY;
        return false;
    }
    for (int y = 0; y < record->height / 2; ++y) {
        unsigned char* top = record->pixelData + y * rowBytes;
        unsigned char* bottom = record->pixelData + (record->height - 1 - y) * rowBytes;
        std::memcpy(row, top, static_cast<size_t>(rowBytes));
        std::memcpy(top, bottom, static_cast<size_t>(rowBytes));
        std::memcpy(bottom, row, static_cast<size_t>(rowBytes));
    }
    std::free(row);
    // Cleared so the record shows its rows are now top to bottom.
    record->needsFlip = 0;
    return true;
}

TgaRecord* loadTga(const unsigned char* bytes, int64_t length) {
    // Null here means no record at all. Every later failure still returns a record carrying a
    // status.
    if (bytes == nullptr) {
        return nullptr;
    }
    TgaRecord* record = new (std::nothrow) TgaRecord();
    if (record == nullptr) {
        return nullptr;
    }
    int64_t pixelOffset = 0;
    if (!readTgaHeader(bytes, length, record, &pixelOffset)) {
        // The header failure has already set the status, and no pixel buffer exists yet, so there
        // is nothing to free.
        return record;
    }
    const int bpp = bytesPerPixel(record);
    if (record->imageType == 10) {
        // Each packet yields at most 128 pixels from at least 1 + bpp bytes:
        // refuse a stream that cannot hold the image before allocating it.
        const int64_t packets = (pixelCount(record) + 127) / 128;
        if (length - pixelOffset < packets * (1 + bpp)) {
            record->status = TGA_ERROR_READING_FILE;
            return record;
        }
    }
    record->pixelData = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(pixelCount(record) * bpp)));
    if (record->pixelData == nullptr) {
        record->status = TGA_ERROR_MEMORY;
        return record;
    }
    const bool read = record->imageType == 10 ? readTgaRlePixels(bytes, length, pixelOffset, record)
                                              : readTgaPixels(bytes, length, pixelOffset, record);
    if (!read) {
        std::free(record->pixelData);
        record->pixelData = nullptr;
        return record;
    }
    // The descriptor byte is read again from the input. readTgaHeader has already made sure there
    // are at least 18 bytes.
    const bool rightToLeft = (bytes[17] & 0x10) != 0;
    if (rightToLeft) {
        mirrorRows(record);
    }
    // The flip runs after the mirror. The two are independent, so together they turn any of the
    // four origins into top-left.
    if (record->needsFlip && !flipTgaRows(record)) {
        std::free(record->pixelData);
        record->pixelData = nullptr;
        return record;
    }
    record->status = TGA_OK;
    return record;
}

// pixelData may already be null, either after a failure or because the caller took the buffer;
// free(nullptr) does nothing.
void freeTga(TgaRecord* record) {
    if (record != nullptr) {
        std::free(record->pixelData);
        delete record;
    }
}

} // namespace kite

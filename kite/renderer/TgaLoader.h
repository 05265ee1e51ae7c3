// TGA files (uncompressed true-colour type 2, grey type 3 and run-length
// true-colour type 10) read into a kite::TgaRecord, which the image loader
// turns into an Image (Image::initWithTgaRecord).
//
// Rows come out top to bottom and left to right whatever the descriptor's
// origin bits say; 24- and 32-bit pixels come out as RGB(A) (the file holds
// BGR(A)). Colour-mapped files are refused; an image ID and a colour map in
// front of the pixels are skipped.
//
// Ownership: loadTga returns a record from new; freeTga deletes it and its
// pixelData (from malloc) unless the caller took the buffer and set the
// pointer to null. Pure functions of their input; any thread.
#pragma once

#include <cstdint>

namespace kite {

enum TgaStatus : int32_t {
    TGA_OK = 0,
    TGA_ERROR_READING_FILE = 2, // pixel data shorter than the header says
    TGA_ERROR_INDEXED_COLOR = 3, // colour-mapped image
    TGA_ERROR_MEMORY = 4,        // header too short, or out of memory
    TGA_ERROR_UNSUPPORTED = 5,   // another image type, or a depth the type cannot have
    TGA_ERROR_SIZE = 6,          // width or height 0, or more pixels than an image may hold
};

struct TgaRecord {
    int32_t status = TGA_OK;
    uint8_t imageType = 0;
    uint8_t depth = 0;       // bits per pixel
    uint8_t alphaBits = 0;   // attribute bits per pixel (descriptor bits 0-3)
    uint16_t width = 0;
    uint16_t height = 0;
    unsigned char* pixelData = nullptr; // width x height x depth / 8 bytes
    // Set while the rows are still bottom-up (descriptor bit 5 clear).
    int32_t needsFlip = 0;
};

// Null only for null bytes or when the record cannot be allocated; any other
// failure is a record with a non-zero status (and no pixel data).
TgaRecord* loadTga(const unsigned char* bytes, int64_t length);
void freeTga(TgaRecord* record);

// The steps of loadTga: header fields (false and a status when unusable),
// pixels of types 2 and 3 or of type 10, and reversing the row order.
bool readTgaHeader(const unsigned char* bytes, int64_t length, TgaRecord* record, int64_t* pixelOffset);
bool readTgaPixels(const unsigned char* bytes, int64_t length, int64_t pixelOffset, TgaRecord* record);
bool readTgaRlePixels(const unsigned char* bytes, int64_t length, int64_t pixelOffset, TgaRecord* record);
bool flipTgaRows(TgaRecord* record);

} // namespace kite

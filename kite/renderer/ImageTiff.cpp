// Image: TIFF through libtiff, from a client-opened memory stream, read as an
// RGBA raster oriented top-left (libtiff premultiplies unassociated alpha).
// Library errors and warnings go to handlers of this open only.
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "renderer/Image.h"

namespace kite {

namespace {

// The read cursor over the caller's bytes, plus the first libtiff error of this open. Every stream
// callback and both handlers get a pointer to this one object as their handle, so its lifetime
// must cover the open, the read and the close.
struct TiffSource {
    const unsigned char* data;
    int64_t size;
    int64_t offset;
    char error[256];
};

// Copies at most count bytes from the cursor and advances it. At or past the end, or for a
// non-positive count, it returns 0, which libtiff sees as a short read. Example: size 100, offset
// 90, count 16 copies 10 bytes and leaves offset at 100.
tmsize_t tiffRead(thandle_t handle, void* out, tmsize_t count) {
    TiffSource* source = static_cast<TiffSource*>(handle);
    if (count <= 0 || source->offset >= source->size) {
        return 0;
    }
    const int64_t available = source->size - source->offset;
    const int64_t n = count < available ? count : available;
    std::memcpy(out, source->data + source->offset, static_cast<size_t>(n));
    source->offset += n;
    return static_cast<tmsize_t>(n);
}

// The stream is opened with mode "r", so writing always reports 0 bytes.
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) {
    return 0;
}

// An unknown whence, or a result outside 0..size, returns (toff_t)-1 and leaves the cursor
// unchanged. Example: size 100, offset 40, SEEK_CUR -50 gives -10 and is rejected, while SEEK_END
// 0 gives 100 and is accepted.
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    TiffSource* source = static_cast<TiffSource*>(handle);
    const int64_t amount = static_cast<int64_t>(offset);
    int64_t position = -1;
    switch (whence) {
    case SEEK_SET:
        position = amount;
        break;
    case SEEK_CUR:
        position = source->offset + amount;
        break;
    case SEEK_END:
        position = source->size + amount;
        break;
    default:
        break;
    }
    if (position < 0 || position > source->size) {
        return static_cast<toff_t>(-1);
    }
    source->offset = position;
    return static_cast<toff_t>(position);
}

// Nothing to release here, because the bytes belong to the caller.
int tiffClose(thandle_t) {
    return 0;
}

toff_t tiffSize(thandle_t handle) {
    return static_cast<toff_t>(static_cast<TiffSource*>(handle)->size);
}

// Returning 0 means the data is not mapped, so every read goes through tiffRead.
int tiffMap(thandle_t, void**, toff_t*) {
    return 0;
}

void tiffUnmap(thandle_t, void*, toff_t) {}

// Only the first error is kept, as "module: message" (with "tiff" when module is null), so the log
// shows the first cause rather than its follow-ups. The message is cut at 199 characters and the
// whole text at 255.
int tiffError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    TiffSource* source = static_cast<TiffSource*>(user);
    if (source->error[0] == '\0') {
        char message[200];
        std::vsnprintf(message, sizeof(message), format, args);
        std::snprintf(source->error, sizeof(source->error), "%s: %s", module ? module : "tiff", message);
    }
    return 1; // handled: nothing reaches libtiff's global handler
}

int tiffWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

} // namespace

bool Image::initWithTiffData(const unsigned char* data, int64_t length) {
    // The error text starts empty, so the log lines print an empty string when libtiff reported
    // nothing.
    TiffSource source{data, length, 0, {0}};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        log("Image: out of memory starting the TIFF decoder");
        return false;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarning, &source);
    // Any single allocation libtiff would make above the pixel limit fails the open or the read
    // instead of being made.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(MAX_PIXEL_BYTES));
    TIFF* tiff = TIFFClientOpenExt("file.tif", "r", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                   tiffMap, tiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (tiff == nullptr) {
        log("Image: not a readable TIFF file: %s", source.error);
        return false;
    }

    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (!acceptSize("TIFF", width, height, 4)) {
        TIFFClose(tiff);
        return false;
    }
    // Computed in 64 bits so that two 32-bit sizes cannot wrap. Example: 640 x 480 x 4 = 1,228,800
    // bytes.
    const int64_t bytes = static_cast<int64_t>(width) * height * 4;
    // Zeroed, so any pixel the read leaves untouched is 0.
    unsigned char* pixels = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(bytes), 1));
    if (pixels == nullptr) {
        TIFFClose(tiff);
        log("Image: out of memory for a %u x %u TIFF", width, height);
        return false;
    }
    // The raster's 32-bit words hold R, G, B, A from the lowest byte up,
    // which on this little-endian machine is RGBA8888 in memory. A strip
    // that cannot be read stops the read: a partial raster is a failure.
    const int read = TIFFReadRGBAImageOriented(tiff, width, height, reinterpret_cast<uint32_t*>(pixels),
                                               ORIENTATION_TOPLEFT, 1);
    // The handle is closed before the result is checked, so the failure path below only has the
    // pixels to free.
    TIFFClose(tiff);
    if (!read) {
        std::free(pixels);
        log("Image: reading the TIFF raster failed: %s", source.error);
        return false;
    }
    // The old pixels are replaced only after a full decode, so on every failure above the image
    // keeps what it held.
    releasePixels();
    _pixels = pixels;
    _pixelBytes = bytes;
    _width = static_cast<int32_t>(width);
    _height = static_cast<int32_t>(height);
    _pixelFormat = Texture2D::PixelFormat::RGBA8888;
    _premultiplied = true;
    return true;
}

} // namespace kite

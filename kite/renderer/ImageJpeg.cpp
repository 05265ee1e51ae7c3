// Image: JPEG through libjpeg, read from memory, into RGB888 or (for grey
// files) I8. Library errors jump back to one recovery point, which destroys
// the decompressor. So do the library's warnings of corrupt or cut-short
// data: libjpeg would fill what is missing with grey and call it a success.
//
// No object with a destructor lives in the decoding function, and what it
// changes after setjmp is volatile.
#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>
#include <jerror.h> // the warning codes

#include <csetjmp>
#include <cstdlib>

#include "base/Log.h"
#include "renderer/Image.h"

namespace kite {

namespace {

struct JpegError {
    jpeg_error_mgr manager; // first: libjpeg hands this pointer back
    jmp_buf recovery;
    char text[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info) {
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->text);
    longjmp(error->recovery, 1);
}

// Level -1 is a warning: corrupt or missing data, except an unknown JFIF
// revision, which says nothing about the pixels. Higher levels are trace
// messages, which are dropped.
void jpegEmitMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code != JWRN_JFIF_MAJOR) {
        jpegErrorExit(info);
    }
}

} // namespace

bool Image::initWithJpgData(const unsigned char* data, int64_t length) {
    jpeg_decompress_struct info;
    JpegError error;
    error.text[0] = '\0';
    unsigned char* volatile pixels = nullptr;

    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.emit_message = jpegEmitMessage;
    if (setjmp(error.recovery)) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        log("Image: JPEG decoding failed: %s", error.text);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        log("Image: the JPEG data holds no image");
        return false;
    }

    Texture2D::PixelFormat format = Texture2D::PixelFormat::RGB888;
    if (info.jpeg_color_space == JCS_GRAYSCALE) {
        format = Texture2D::PixelFormat::I8;
    } else {
        info.out_color_space = JCS_RGB;
    }
    jpeg_calc_output_dimensions(&info);
    if (!acceptSize("JPEG", info.output_width, info.output_height, static_cast<uint64_t>(info.output_components))) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const int64_t rowBytes = static_cast<int64_t>(info.output_width) * info.output_components;
    const int64_t bytes = rowBytes * info.output_height;
    jpeg_start_decompress(&info);
    pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
    if (pixels == nullptr) {
        jpeg_destroy_decompress(&info);
        log("Image: out of memory for a %u x %u JPEG", static_cast<unsigned>(info.output_width),
            static_cast<unsigned>(info.output_height));
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + static_cast<int64_t>(info.output_scanline) * rowBytes;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) {
            // Only a suspending source returns no row; memory never suspends.
            break;
        }
    }
    if (info.output_scanline < info.output_height) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        log("Image: the JPEG data ended before its last row");
        return false;
    }

    releasePixels();
    _pixels = pixels;
    _pixelBytes = bytes;
    _width = static_cast<int32_t>(info.output_width);
    _height = static_cast<int32_t>(info.output_height);
    _pixelFormat = format;
    _premultiplied = false;
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace kite

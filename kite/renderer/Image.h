// kite::Image: the pixels of one decoded image file, ready for a texture
// (Texture2D::initWithImage): a pixel buffer or up to 16 mipmap levels, the
// size, the render pixel format and whether colours are premultiplied by
// alpha.
//
// initWithImageData recognises the kind by its leading bytes, after
// unwrapping a gzip or KTZ container: PNG, JPEG, TIFF and WebP (through
// libpng, libjpeg, libtiff and libwebp), PVR versions 2 and 3, ETC1 in a PKM
// container, S3TC in DDS, ATITC in KTX and, for anything else, TGA. The GPU
// formats this system's GPU lacks (PVRTC, ETC1, S3TC, ATITC) are decoded in
// software into RGBA8888 or RGB888. Every decoder checks its sizes and
// offsets against the bytes it was given; a malformed image logs one line
// and the init returns false.
//
// Ownership: an Image is reference-counted (new: count 1 for its maker). It
// owns its pixel bytes: getPixels() and the level pointers stay valid until
// the image is destroyed. An uncompressed PVR version 3 file that is used as
// it is stored (a sprite sheet) is not read into a buffer: the image maps
// the file (private, copy-on-write) and its pixels lie in that mapping. Callers of initWithImageData keep their bytes;
// nothing refers to them after the call. An image is filled by one init and
// not re-initialised.
//
// Threads: an Image is used by one thread at a time; the texture cache's
// loader thread decodes with initWithImageFileThreadSafe and hands the
// image to the main thread. The static PVR setting is written at start-up.
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "renderer/Texture2D.h" // PixelFormat, MipLevel

namespace kite {

struct TgaRecord;

class Image : public Ref {
public:
    // The kind of file an image came from. RAW_DATA is never detected.
    enum class Format : int32_t {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        RAW_DATA = 9,
        UNKNOWN = 10,
    };

    static constexpr int MAX_LEVELS = 16;
    // No decoded image may hold more bytes than this (an 8192 x 8192 RGBA
    // image): larger sizes in a header are refused before anything is
    // allocated.
    static constexpr int64_t MAX_PIXEL_BYTES = 256LL * 1024 * 1024;
    // True when a width x height image of that many bytes per pixel is
    // neither empty nor above MAX_PIXEL_BYTES (any 32-bit sizes, no
    // overflow).
    static constexpr bool fitsPixelLimit(uint64_t width, uint64_t height, uint64_t bytesPerPixel) {
        return width > 0 && height > 0 && bytesPerPixel > 0 &&
               width <= static_cast<uint64_t>(MAX_PIXEL_BYTES) / height / bytesPerPixel;
    }

    // The widest or tallest image any texture here can be: a header asking
    // for more is refused before anything is allocated.
    static constexpr int MAX_SIDE = 16384;
    // The side limit in force: the GPU's maximum texture size once the
    // configuration has read it (never above MAX_SIDE), else MAX_SIDE.
    static int maxSide();
    // The one size guard of every reader: both sides from 1 to maxSide() and
    // the pixels within MAX_PIXEL_BYTES. Otherwise logs "Image: a <kind> of
    // W x H cannot be loaded (<why>)", naming the limit it broke, and
    // returns false.
    static bool acceptSize(const char* kind, uint64_t width, uint64_t height, uint64_t bytesPerPixel);

    Image();
    ~Image() override;

    // Resolves the path through FileUtils (main thread), reads and decodes
    // the file. False for a missing, empty or undecodable file.
    bool initWithImageFile(const std::string& path);
    // Reads and decodes a full path without resolving it: usable on the
    // texture cache's loader thread.
    bool initWithImageFileThreadSafe(const std::string& fullPath);
    // Unwraps, detects and decodes `length` bytes (see the header comment).
    bool initWithImageData(const unsigned char* data, int64_t length);
    // Copies width x height RGBA8888 pixels from `data`; `bitsPerComponent`
    // is not used (always 8). `length` is the number of bytes the caller
    // has at `data`: fewer than width x height x 4 are refused rather than
    // read past (a bounds guard; longer data is fine, its first bytes are
    // taken). False, with a log line for the last three, for null data, a
    // zero or negative size, a size acceptSize refuses, too short data,
    // or when memory runs out.
    bool initWithRawData(const unsigned char* data, int64_t length, int width, int height, int bitsPerComponent,
                         bool premultiplied);

    // Whether PVR version 2 files carry premultiplied colours (their header
    // does not say); from "kite.texture.pvrv2_has_alpha_premultiplied".
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static bool getPVRImagesHavePremultipliedAlpha();

    static Format detectFormat(const unsigned char* data, int64_t length);
    // The format a GPU format is delivered in here: PVRTC stays only with
    // PVRTC support (else RGBA8888), ETC becomes RGB888 (no GPU here has
    // it); every other format stays.
    static Texture2D::PixelFormat toDeviceFormat(Texture2D::PixelFormat format);

    // The render format's row is block-compressed (false without a row).
    bool usesCompressedFormat() const;

    unsigned char* getPixels() const { return _pixels; }
    int64_t getPixelBytes() const { return _pixelBytes; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    Texture2D::PixelFormat getPixelFormat() const { return _pixelFormat; }
    // The levels in use (getLevelCount() of them; 0 or 1 means the texture
    // uploads getPixels() as one level).
    const MipLevel* getLevels() const { return _levels; }
    int getLevelCount() const { return _levelCount; }
    Format getKind() const { return _kind; }
    const std::string& getSourcePath() const { return _sourcePath; }
    bool hasPremultipliedAlpha() const { return _premultiplied; }
    // True when each level owns a buffer of its own (software-decoded PVR).
    bool ownsLevels() const { return _ownsLevels; }
    // True when the pixels lie in a mapping of the file (see above): holding
    // the image costs no memory of its own.
    bool isFileMapped() const { return _mapping != nullptr; }

private:
    friend struct ImageDecoders;

    bool decode(const unsigned char* data, int64_t length);
    bool initWithPngData(const unsigned char* data, int64_t length);
    bool initWithJpgData(const unsigned char* data, int64_t length);
    bool initWithTiffData(const unsigned char* data, int64_t length);
    bool initWithWebpData(const unsigned char* data, int64_t length);
    bool initWithPvrv2Data(const unsigned char* data, int64_t length);
    // With `mapping` (a file mapping of `mappingLength` bytes that `data`
    // starts), levels used as they are stay in the mapping and the image
    // takes it over (*tookMapping; it unmaps it then, whatever the result);
    // otherwise the pixels are copied out of `data`.
    bool initWithPvrv3Data(const unsigned char* data, int64_t length, void* mapping = nullptr,
                           size_t mappingLength = 0, bool* tookMapping = nullptr);
    // Loads an uncompressed PVR version 3 file by mapping it. 1: loaded;
    // 0: the file is not such a PVR (nothing changed; read it instead);
    // -1: it is, but it could not be loaded (logged).
    int initWithMappedPvrFile(const std::string& fullPath);
    bool initWithPkmData(const unsigned char* data, int64_t length);
    bool initWithDdsData(const unsigned char* data, int64_t length);
    bool initWithKtxData(const unsigned char* data, int64_t length);
    bool initWithTgaRecord(TgaRecord* record);
    // Cuts the PVR levels out of the first `dataLimit` bytes of _pixels
    // (shared by both versions). `sourceFormat` is the file's format,
    // `levels` the count to cut, or -1 to cut while data remains (version 2).
    bool cutPvrLevels(Texture2D::PixelFormat sourceFormat, int levels, int64_t dataLimit);
    // PNG: R, G and B become (channel x (A + 1)) >> 8.
    void premultiplyAlpha();
    void releasePixels();

    unsigned char* _pixels = nullptr;
    // The file mapping _pixels lies in (see initWithPvrv3Data), else null.
    void* _mapping = nullptr;
    size_t _mappingLength = 0;
    int64_t _pixelBytes = 0;
    int32_t _width = 0;
    int32_t _height = 0;
    bool _ownsLevels = false;
    Format _kind = Format::UNKNOWN;
    Texture2D::PixelFormat _pixelFormat = Texture2D::PixelFormat::NONE;
    MipLevel _levels[MAX_LEVELS];
    int32_t _levelCount = 0;
    bool _premultiplied = true;
    std::string _sourcePath;
};

} // namespace kite

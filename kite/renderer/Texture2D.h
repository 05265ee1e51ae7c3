// kite::Texture2D: one GL ES 2D texture and what the engine needs to draw it
// (pixel size, pixel format, premultiplied alpha, default program), plus the
// engine's pixel-format enumeration, the table of uploadable formats and the
// software conversions run before an upload.
//
// Ownership: a texture is reference-counted (new: count 1, held by its
// maker). It owns its GL name (deleted when it is destroyed or uploaded
// again) and one reference to its program. It never owns the pixel bytes it
// is given: upload calls copy them into GL before returning; a deferred
// upload (initWithImageDeferred) holds one reference to its image until the
// copy is made or the texture goes. Textures are
// usually made and kept by the director's TextureCache (TextureCache.h);
// sprites, atlases and labels retain the textures they draw with.
//
// Main thread only (GL). The conversions and the format table are pure and
// may be used from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "base/Ref.h"
#include "base/math/Geometry.h" // Size

namespace kite {

class GLProgram;
class Image;
// Text drawn by the device services for system-font labels; defined by the
// system-font text code.
struct SystemFontSpec;

// One mipmap level handed to an upload: bytes not owned by the texture.
struct MipLevel {
    unsigned char* bytes = nullptr;
    int32_t byteCount = 0;
};

class Texture2D : public Ref {
public:
    enum class PixelFormat : int32_t {
        AUTO = 0,
        BGRA8888 = 1,
        RGBA8888 = 2,
        RGB888 = 3,
        RGB565 = 4,
        A8 = 5,
        I8 = 6,
        AI88 = 7,
        RGBA4444 = 8,
        RGB5A1 = 9,
        PVRTC4 = 10,
        PVRTC4A = 11,
        PVRTC2 = 12,
        PVRTC2A = 13,
        ETC = 14,
        S3TC_DXT1 = 15,
        S3TC_DXT3 = 16,
        S3TC_DXT5 = 17,
        ATC_RGB = 18,
        ATC_EXPLICIT_ALPHA = 19,
        ATC_INTERPOLATED_ALPHA = 20,
        NONE = -1,
    };

    // One row of the format table. Compressed rows hold 0xFFFFFFFF in
    // glFormat and glType, which compressed uploads do not pass.
    struct PixelFormatInfo {
        uint32_t glInternalFormat;
        uint32_t glFormat;
        uint32_t glType;
        int32_t bits;
        bool blockCompressed;
        bool carriesAlpha;
    };
    using PixelFormatInfoMap = std::map<PixelFormat, PixelFormatInfo>;

    // The 13 uploadable formats (BGRA8888, RGBA8888, RGBA4444, RGB5A1,
    // RGB565, RGB888, A8, I8, AI88 and the four PVRTC formats). ETC, S3TC,
    // ATC, AUTO and NONE have no row.
    static const PixelFormatInfoMap& pixelFormatTable();
    // The row of a format, or null when it has none.
    static const PixelFormatInfo* formatInfo(PixelFormat format);

    // Format used by initWithImage when none is asked for: AUTO at start;
    // the director sets it from "kite.texture.pixel_format_for_png".
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    // Empty: no GL name, format AUTO, size 0, antialiased filtering.
    Texture2D();
    ~Texture2D() override;

    // Creates a new GL texture from `count` levels (level i is width >> i by
    // height >> i, at least 1). False when count is below 1, the format has
    // no row, the GPU lacks the compressed format, a level holds fewer bytes
    // than its size needs, or GL reports an error; a failed upload leaves no
    // GL name behind (getName() is 0) and the fields unchanged. On success
    // the texture's premultiplied flag is false until the caller sets it.
    bool initWithMipmaps(const MipLevel* levels, int count, PixelFormat format, int width, int height);
    // initWithMipmaps with one level; the content size becomes the pixel
    // size (the argument is not used).
    bool initWithData(const void* data, int64_t dataLen, PixelFormat format, int width, int height,
                      const Size& contentSize);
    // Replaces a rectangle of level 0 (pixels in the texture's own format).
    // False without a GL name, for a format that cannot be updated, or for a
    // rectangle outside the texture.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);
    // initWithImageAndFormat with the default alpha pixel format.
    bool initWithImage(Image* image);
    // Uploads a decoded image. AUTO or NONE take the image's own format;
    // mipmapped and compressed images upload in their own format, others are
    // converted first. The premultiplied flag is the image's on success.
    // False for a null image, one larger than the GPU's maximum texture size
    // ("gl.max_texture_size", read by Configuration::gatherGPUInfo), or
    // a failed upload.
    bool initWithImageAndFormat(Image* image, PixelFormat format);
    // initWithImage, with the GPU copy made later: the sizes, format,
    // premultiplication and program are set now, the image is retained, and
    // its pixels are uploaded by the first call that needs the GL texture
    // (getNameForDrawing(), updateWithData) or by uploadPendingImage(),
    // whichever comes first. An image that would be converted on the way, is
    // mipmapped or compressed is uploaded at once instead. False as
    // initWithImage (nothing is kept then).
    bool initWithImageDeferred(Image* image);
    // Makes the GPU copy of a deferred image now (the rows not yet copied,
    // when uploadPendingRows began it). False when there is none waiting or
    // the upload fails (logged; the texture stays without a GL name and
    // draws nothing).
    bool uploadPendingImage();
    // Copies at most `maxRows` more rows (at least 1) of a deferred image,
    // so that a large image's copy can be spread over several frames: the
    // first call makes the GL texture at its full size, and an image that
    // fits in one band is uploaded whole. The copy counts as made only when
    // the last row is in: until then isUploadPending() stays true and
    // getNameForDrawing() completes it first, so nothing ever draws a
    // partial picture.
    // False as uploadPendingImage.
    bool uploadPendingRows(int maxRows);
    // Rows of a deferred image copied so far (0 when none is waiting).
    int getUploadedRows() const { return _pendingImage != nullptr ? _pendingRowsDone : 0; }
    // True while a deferred image waits for its GPU copy, or for the rest of it.
    bool isUploadPending() const { return _pendingImage != nullptr; }
    // A texture holding `text` drawn in a system font by the device services
    // (Device::getTextureDataForText), the font size, box and stroke scaled
    // by the content scale factor and the shadow left out; converted to the
    // default alpha pixel format unless that is AUTO or RGBA8888. False for
    // a null or empty text, a vertical alignment out of range, or a text the
    // device cannot draw (Texture2DText.cpp).
    bool initWithString(const char* text, const SystemFontSpec& fontSpec);

    // Nearest filtering (and nearest mipmap selection). GL calls only when
    // the filtering changes and a GL name exists; otherwise the choice is
    // remembered for the next upload.
    void setAliasTexParameters();
    // Linear filtering; the mirror of setAliasTexParameters.
    void setAntiAliasTexParameters();

    // Converts uncompressed pixels (see the .cpp for the channel formulas).
    // Returns the format *outData really holds: the target when converted
    // (*outData then comes from malloc and belongs to the caller), else the
    // origin format with *outData == data (nothing to free). Targets AUTO or
    // equal to the origin, origins without a converter, and targets a
    // converter does not handle all give the input back.
    static PixelFormat convertDataToFormat(const unsigned char* data, int64_t dataLen, PixelFormat originFormat,
                                           PixelFormat targetFormat, unsigned char** outData, int64_t* outDataLen);
    static PixelFormat convertFromRGBA8888(const unsigned char* data, int64_t dataLen, PixelFormat targetFormat,
                                           unsigned char** outData, int64_t* outDataLen);
    static PixelFormat convertFromRGB888(const unsigned char* data, int64_t dataLen, PixelFormat targetFormat,
                                         unsigned char** outData, int64_t* outDataLen);
    static PixelFormat convertFromI8(const unsigned char* data, int64_t dataLen, PixelFormat targetFormat,
                                     unsigned char** outData, int64_t* outDataLen);
    static PixelFormat convertFromAI88(const unsigned char* data, int64_t dataLen, PixelFormat targetFormat,
                                       unsigned char** outData, int64_t* outDataLen);

    // "<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>"
    std::string description() const;

    PixelFormat getPixelFormat() const { return _format; }
    int getPixelsWide() const { return _widthPixels; }
    int getPixelsHigh() const { return _heightPixels; }
    // GL texture name as it stands: 0 before a successful upload, and
    // while a deferred image waits for its GPU copy (descriptions and
    // reports use it; they change nothing).
    uint32_t getName() const { return _glName; }
    // The GL name for drawing with the texture: makes a deferred image's
    // GPU copy first (the rows not yet copied), so that nothing ever draws
    // a partial picture.
    uint32_t getNameForDrawing() {
        if (_pendingImage != nullptr) uploadPendingImage();
        return _glName;
    }
    float getMaxU() const { return _maxU; }
    float getMaxV() const { return _maxV; }
    void setMaxU(float maxU) { _maxU = maxU; }
    void setMaxV(float maxV) { _maxV = maxV; }
    // Size in points: the pixel size divided by the director's content scale
    // factor (1 without a director).
    Size getContentSize() const;
    const Size& getContentSizeInPixels() const { return _sizeInPixels; }
    bool hasPremultipliedAlpha() const { return _premultiplied; }
    // True when the texture's format has no alpha channel (RGB565, RGB888,
    // I8, the PVRTC formats without alpha): every texel reads with alpha 1,
    // so drawing it over anything at full opacity needs no blending.
    bool isOpaque() const;
    bool hasMipmaps() const { return _mipmapped; }
    bool isAntiAliased() const { return _smoothFiltering; }
    // Bits per pixel of the texture's format; 0 for a format without a row.
    unsigned int bitsPerPixel() const;

    // The program that draws the texture by default ("ShaderPositionTexture"
    // after an upload); not retained for the caller.
    GLProgram* getGLProgram() const { return _program; }
    // Retains the new program, then releases the old one.
    void setGLProgram(GLProgram* program);

private:
    void deleteName();
    // Binds the texture on unit 0 and makes unit 0 the active one, so that
    // parameter and upload calls reach this texture.
    void bindForEdit() const;
    // Filtering (as chosen) and edge clamping for the texture just made
    // and bound.
    void setNewTextureParameters(bool mipmapped) const;

    PixelFormat _format = PixelFormat::AUTO;
    int32_t _widthPixels = 0;
    int32_t _heightPixels = 0;
    uint32_t _glName = 0;
    float _maxU = 0.0f;
    float _maxV = 0.0f;
    Size _sizeInPixels;
    bool _premultiplied = false;
    bool _mipmapped = false;
    GLProgram* _program = nullptr;
    bool _smoothFiltering = true;
    // Gives up a deferred copy that failed: logs, drops the GL name and the
    // image (the texture then draws nothing).
    void abandonPendingImage(const char* what);

    // A deferred image (retained), the format it is to be uploaded in, and
    // the rows already copied into _glName (banded copies).
    Image* _pendingImage = nullptr;
    PixelFormat _pendingFormat = PixelFormat::AUTO;
    int32_t _pendingRowsDone = 0;
};

} // namespace kite

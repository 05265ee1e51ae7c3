// Texture2D: the format table, uploads, filtering and the texture's own
// accessors. The pixel conversions live in Texture2DConvert.cpp.
#include "renderer/Texture2D.h"

#include <array>  // formatInfo's index
#include <cstdlib>

#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/StringUtils.h"
#include "platform/GL.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Image.h"

namespace kite {

namespace {

using PixelFormat = Texture2D::PixelFormat;

// Compressed rows pass neither a client format nor a type.
constexpr uint32_t kNoGLEnum = 0xFFFFFFFFu;

Texture2D::PixelFormatInfoMap makeFormatTable() {
    using Info = Texture2D::PixelFormatInfo;
    return {
        {PixelFormat::BGRA8888, Info{GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, true}},
        {PixelFormat::RGBA8888, Info{GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true}},
        {PixelFormat::RGBA4444, Info{GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true}},
        {PixelFormat::RGB5A1, Info{GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true}},
        {PixelFormat::RGB565, Info{GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false}},
        {PixelFormat::RGB888, Info{GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false}},
        {PixelFormat::A8, Info{GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false}},
        {PixelFormat::I8, Info{GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false}},
        {PixelFormat::AI88, Info{GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true}},
        {PixelFormat::PVRTC2, Info{GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, kNoGLEnum, kNoGLEnum, 2, true, false}},
        {PixelFormat::PVRTC2A, Info{GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, kNoGLEnum, kNoGLEnum, 2, true, true}},
        {PixelFormat::PVRTC4, Info{GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, kNoGLEnum, kNoGLEnum, 4, true, false}},
        {PixelFormat::PVRTC4A, Info{GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, kNoGLEnum, kNoGLEnum, 4, true, true}},
    };
}

// Set once by the director at start-up; read on the main thread.
PixelFormat g_defaultAlphaPixelFormat = PixelFormat::AUTO;

// The largest power of two (8, 4, 2, 1) dividing a row's byte count.
GLint unpackAlignmentFor(int64_t rowBytes) {
    if (rowBytes % 8 == 0) return 8;
    if (rowBytes % 4 == 0) return 4;
    if (rowBytes % 2 == 0) return 2;
    return 1;
}

void drainGLErrors() {
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Whether the GPU takes an image of that size ("gl.max_texture_size");
// logs when it does not.
bool fitsMaxTextureSize(const Image& image) {
    Configuration* conf = Configuration::getInstance();
    const int maxSize = conf ? conf->getMaxTextureSize() : 0;
    if (image.getWidth() > maxSize || image.getHeight() > maxSize) {
        log("Texture2D: a %d x %d image exceeds the maximum texture size %d", image.getWidth(), image.getHeight(),
            maxSize);
        return false;
    }
    return true;
}

} // namespace

const Texture2D::PixelFormatInfoMap& Texture2D::pixelFormatTable() {
    static const PixelFormatInfoMap table = makeFormatTable();
    return table;
}

const Texture2D::PixelFormatInfo* Texture2D::formatInfo(PixelFormat format) {
    // Indexed by the format's value, so the question every sprite's draw
    // asks (is its texture opaque?) is one load, not a search of the table.
    using ByValue = std::array<const PixelFormatInfo*, static_cast<size_t>(PixelFormat::ATC_INTERPOLATED_ALPHA) + 1>;
    static const ByValue byValue = [] {
        ByValue entries{};
        for (const auto& entry : pixelFormatTable()) {
            const auto value = static_cast<size_t>(entry.first);
            if (entry.first != PixelFormat::NONE && value < entries.size()) entries[value] = &entry.second;
        }
        return entries;
    }();
    const auto value = static_cast<size_t>(format);
    if (format != PixelFormat::NONE && value < byValue.size()) return byValue[value];
    const PixelFormatInfoMap& table = pixelFormatTable();
    auto it = table.find(format);
    return it == table.end() ? nullptr : &it->second;
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) {
    g_defaultAlphaPixelFormat = format;
}

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() {
    return g_defaultAlphaPixelFormat;
}

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() {
    KT_SAFE_RELEASE_NULL(_program);
    KT_SAFE_RELEASE_NULL(_pendingImage);
    deleteName();
}

void Texture2D::deleteName() {
    if (_glName != 0) {
        GLStateCache::deleteTexture(_glName);
        _glName = 0;
    }
}

void Texture2D::bindForEdit() const {
    GLStateCache::bindTexture2D(_glName);
    GLStateCache::activeTexture(0);
}

void Texture2D::setNewTextureParameters(bool mipmapped) const {
    if (mipmapped) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        _smoothFiltering ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _smoothFiltering ? GL_LINEAR : GL_NEAREST);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _smoothFiltering ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

bool Texture2D::initWithMipmaps(const MipLevel* levels, int count, PixelFormat format, int width, int height) {
    if (levels == nullptr || count < 1 || width < 1 || height < 1) {
        return false;
    }
    const PixelFormatInfo* info = formatInfo(format);
    if (info == nullptr) {
        return false;
    }
    if (info->blockCompressed) {
        Configuration* conf = Configuration::getInstance();
        // Only the PVRTC formats have rows among the compressed ones.
        if (conf == nullptr || !conf->supportsPVRTC()) {
            return false;
        }
    }

    // GL reads a whole level from each pointer: refuse levels that are too
    // short rather than let the driver read past them.
    {
        int w = width;
        int h = height;
        for (int i = 0; i < count; ++i) {
            if (levels[i].bytes == nullptr || levels[i].byteCount < 0) {
                log("Texture2D: mipmap level %d of %d has no data", i, count);
                return false;
            }
            if (!info->blockCompressed) {
                const int64_t needed = static_cast<int64_t>(w) * h * info->bits / 8;
                if (levels[i].byteCount < needed) {
                    log("Texture2D: mipmap level %d (%d x %d) holds %d bytes; %lld are needed", i, w, h,
                        static_cast<int>(levels[i].byteCount), static_cast<long long>(needed));
                    return false;
                }
            }
            w = w > 1 ? w >> 1 : 1;
            h = h > 1 ? h >> 1 : 1;
        }
    }

    // Rows of one uncompressed level are tightly packed, so the largest
    // alignment dividing the row length reads them exactly; several levels
    // (whose row lengths differ) and compressed data use 1.
    GLint alignment = 1;
    if (!info->blockCompressed && count == 1) {
        alignment = unpackAlignmentFor(static_cast<int64_t>(width) * info->bits / 8);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    // New content replaces a deferred image still waiting.
    KT_SAFE_RELEASE_NULL(_pendingImage);
    _pendingRowsDone = 0;
    deleteName();
    drainGLErrors(); // an error left by someone else must not fail this upload
    GLuint name = 0;
    glGenTextures(1, &name);
    _glName = name;
    bindForEdit();

    setNewTextureParameters(count > 1);

    int w = width;
    int h = height;
    for (int i = 0; i < count; ++i) {
        if (info->blockCompressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, i, info->glInternalFormat, w, h, 0, levels[i].byteCount,
                                   levels[i].bytes);
        } else {
            glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(info->glInternalFormat), w, h, 0, info->glFormat,
                         info->glType, levels[i].bytes);
        }
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR) {
            log("Texture2D: GL error 0x%04X uploading mipmap level %d (%d x %d)", static_cast<unsigned>(error), i,
                w, h);
            // No half-made texture stays behind: a later attempt starts over.
            deleteName();
            return false;
        }
        w = w > 1 ? w >> 1 : 1;
        h = h > 1 ? h >> 1 : 1;
    }

    _sizeInPixels = Size(static_cast<float>(width), static_cast<float>(height));
    _widthPixels = width;
    _heightPixels = height;
    _format = format;
    _maxU = 1.0f;
    _maxV = 1.0f;
    _premultiplied = false;
    _mipmapped = count > 1;
    GLProgramCache* programs = GLProgramCache::getInstance();
    if (programs != nullptr) {
        setGLProgram(programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE));
    }
    return true;
}

bool Texture2D::initWithData(const void* data, int64_t dataLen, PixelFormat format, int width, int height,
                             const Size& /*contentSize*/) {
    if (dataLen < 0 || dataLen > INT32_MAX) {
        return false;
    }
    MipLevel level;
    level.bytes = static_cast<unsigned char*>(const_cast<void*>(data));
    level.byteCount = static_cast<int32_t>(dataLen);
    return initWithMipmaps(&level, 1, format, width, height);
}

bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height) {
    if (getNameForDrawing() == 0 || data == nullptr) {
        return false;
    }
    const PixelFormatInfo* info = formatInfo(_format);
    if (info == nullptr || info->blockCompressed) {
        return false;
    }
    if (offsetX < 0 || offsetY < 0 || width < 1 || height < 1 || width > _widthPixels - offsetX ||
        height > _heightPixels - offsetY) {
        log("Texture2D: update rectangle (%d, %d) %d x %d lies outside the %d x %d texture", offsetX, offsetY,
            width, height, _widthPixels, _heightPixels);
        return false;
    }
    // The rows given here are tightly packed; the alignment left by the last
    // upload would make GL skip bytes (and read past the data) on narrow
    // updates.
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentFor(static_cast<int64_t>(width) * info->bits / 8));
    bindForEdit();
    glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info->glFormat, info->glType, data);
    return true;
}

bool Texture2D::initWithImage(Image* image) {
    return initWithImageAndFormat(image, g_defaultAlphaPixelFormat);
}

bool Texture2D::initWithImageAndFormat(Image* image, PixelFormat format) {
    if (image == nullptr) {
        return false;
    }
    if (!fitsMaxTextureSize(*image)) {
        return false;
    }
    const PixelFormat imageFormat = image->getPixelFormat();
    const PixelFormatInfo* imageInfo = formatInfo(imageFormat);
    if (imageInfo == nullptr) {
        // AUTO, NONE, or a GPU-only compressed format: nothing to upload.
        log("Texture2D: an image in pixel format %d cannot be uploaded", static_cast<int>(imageFormat));
        return false;
    }
    if (format == PixelFormat::AUTO || format == PixelFormat::NONE) {
        format = imageFormat;
    }

    bool uploaded = false;
    if (image->getLevelCount() > 1) {
        // Mipmapped data is uploaded as it is, never converted.
        uploaded = initWithMipmaps(image->getLevels(), image->getLevelCount(), imageFormat, image->getWidth(),
                                   image->getHeight());
    } else if (imageInfo->blockCompressed) {
        uploaded = initWithData(image->getPixels(), image->getPixelBytes(), imageFormat, image->getWidth(),
                                image->getHeight(), Size());
    } else {
        unsigned char* converted = nullptr;
        int64_t convertedLen = 0;
        const PixelFormat uploadFormat = convertDataToFormat(image->getPixels(), image->getPixelBytes(), imageFormat,
                                                             format, &converted, &convertedLen);
        uploaded = initWithData(converted, convertedLen, uploadFormat, image->getWidth(), image->getHeight(), Size());
        if (converted != image->getPixels()) {
            std::free(converted);
        }
    }
    if (uploaded) {
        _premultiplied = image->hasPremultipliedAlpha();
    }
    return uploaded;
}

bool Texture2D::isOpaque() const {
    const PixelFormatInfo* info = formatInfo(_format);
    // A8 is all alpha: "no alpha channel" in the table means no colour there.
    // A deferred upload already knows its format.
    const bool hasImage = _glName != 0 || _pendingImage != nullptr;
    return hasImage && info != nullptr && !info->carriesAlpha && _format != PixelFormat::A8;
}

bool Texture2D::initWithImageDeferred(Image* image) {
    if (image == nullptr) {
        return false;
    }
    PixelFormat format = g_defaultAlphaPixelFormat;
    const PixelFormat imageFormat = image->getPixelFormat();
    const PixelFormatInfo* imageInfo = formatInfo(imageFormat);
    if (format == PixelFormat::AUTO || format == PixelFormat::NONE) {
        format = imageFormat;
    }
    // Only an image uploaded exactly as it is can promise its size and format
    // before the upload; the rest are uploaded now.
    if (imageInfo == nullptr || imageInfo->blockCompressed || image->getLevelCount() > 1 || format != imageFormat) {
        return initWithImageAndFormat(image, format);
    }
    if (!fitsMaxTextureSize(*image)) {
        return false;
    }
    // Retained before the old one goes: it may be the same image.
    image->retain();
    KT_SAFE_RELEASE_NULL(_pendingImage);
    deleteName();
    _pendingImage = image;
    _pendingFormat = format;
    _pendingRowsDone = 0;
    // What a successful upload sets (initWithMipmaps, initWithImageAndFormat).
    _sizeInPixels = Size(static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight()));
    _widthPixels = image->getWidth();
    _heightPixels = image->getHeight();
    _format = imageFormat;
    _maxU = 1.0f;
    _maxV = 1.0f;
    _mipmapped = false;
    _premultiplied = image->hasPremultipliedAlpha();
    GLProgramCache* programs = GLProgramCache::getInstance();
    if (programs != nullptr) {
        setGLProgram(programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE));
    }
    return true;
}

bool Texture2D::uploadPendingImage() {
    Image* image = _pendingImage;
    if (image == nullptr) {
        return false;
    }
    if (_pendingRowsDone > 0) {
        // A banded copy under way: the rest of it.
        return uploadPendingRows(_heightPixels - _pendingRowsDone);
    }
    _pendingImage = nullptr;
    const bool premultiplied = _premultiplied;
    const bool uploaded = initWithImageAndFormat(image, _pendingFormat);
    if (!uploaded) {
        log("Texture2D: the deferred upload of a %d x %d image (%s) failed", image->getWidth(), image->getHeight(),
            image->getSourcePath().c_str());
        _premultiplied = premultiplied;
    }
    image->release();
    return uploaded;
}

bool Texture2D::uploadPendingRows(int maxRows) {
    KT_ASSERT(maxRows >= 1, "a band holds at least one row");
    Image* image = _pendingImage;
    if (image == nullptr) {
        return false;
    }
    const int height = _heightPixels;
    if (_pendingRowsDone == 0 && maxRows >= height) {
        // One band holds it all: a plain upload, with no empty texture first.
        return uploadPendingImage();
    }
    // initWithImageDeferred keeps only uncompressed images in their own
    // format, one level: rows can be copied as they lie.
    const PixelFormatInfo* info = formatInfo(_pendingFormat);
    KT_ASSERT(info != nullptr && !info->blockCompressed, "only plain rows are deferred");
    const int64_t rowBytes = static_cast<int64_t>(_widthPixels) * info->bits / 8;
    if (image->getPixels() == nullptr || image->getPixelBytes() < rowBytes * height) {
        abandonPendingImage("holds too few bytes for its size");
        return false;
    }
    if (_pendingRowsDone == 0) {
        // The texture at its full size, its rows still undefined; nothing
        // draws it before the last band (getNameForDrawing completes it
        // first).
        drainGLErrors();
        GLuint name = 0;
        glGenTextures(1, &name);
        _glName = name;
        bindForEdit();
        setNewTextureParameters(false);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info->glInternalFormat), _widthPixels, height, 0,
                     info->glFormat, info->glType, nullptr);
        if (glGetError() != GL_NO_ERROR) {
            abandonPendingImage("could not be made");
            return false;
        }
    }
    const int rows = maxRows < height - _pendingRowsDone ? maxRows : height - _pendingRowsDone;
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentFor(rowBytes));
    bindForEdit();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, _pendingRowsDone, _widthPixels, rows, info->glFormat, info->glType,
                    image->getPixels() + rowBytes * _pendingRowsDone);
    if (glGetError() != GL_NO_ERROR) {
        abandonPendingImage("failed in a band of rows");
        return false;
    }
    _pendingRowsDone += rows;
    if (_pendingRowsDone == height) {
        // Complete: the texture is what a whole upload makes.
        _pendingImage = nullptr;
        _pendingRowsDone = 0;
        image->release();
    }
    return true;
}

void Texture2D::abandonPendingImage(const char* what) {
    Image* image = _pendingImage;
    if (image == nullptr) {
        return;
    }
    log("Texture2D: the deferred upload of a %d x %d image (%s) %s", image->getWidth(), image->getHeight(),
        image->getSourcePath().c_str(), what);
    _pendingImage = nullptr;
    _pendingRowsDone = 0;
    deleteName();
    image->release();
}

void Texture2D::setAliasTexParameters() {
    if (!_smoothFiltering) {
        return;
    }
    _smoothFiltering = false;
    if (_glName == 0) {
        return;
    }
    bindForEdit();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void Texture2D::setAntiAliasTexParameters() {
    if (_smoothFiltering) {
        return;
    }
    _smoothFiltering = true;
    if (_glName == 0) {
        return;
    }
    bindForEdit();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

std::string Texture2D::description() const {
    return StringUtils::format("<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>",
                               getName(), static_cast<long>(_widthPixels), static_cast<long>(_heightPixels),
                               static_cast<double>(_maxU), static_cast<double>(_maxV));
}

Size Texture2D::getContentSize() const {
    float scale = 1.0f;
    if (Director::hasInstance()) {
        scale = Director::getInstance()->getContentScaleFactor();
    }
    if (scale <= 0.0f) {
        scale = 1.0f;
    }
    return Size(_sizeInPixels.width / scale, _sizeInPixels.height / scale);
}

unsigned int Texture2D::bitsPerPixel() const {
    const PixelFormatInfo* info = formatInfo(_format);
    return info ? static_cast<unsigned int>(info->bits) : 0u;
}

void Texture2D::setGLProgram(GLProgram* program) {
    KT_SAFE_RETAIN(program);
    KT_SAFE_RELEASE(_program);
    _program = program;
}

} // namespace kite

// Image: PVR files, versions 2 and 3 (52-byte little-endian headers; version
// 3 adds meta-data before the levels). PVRTC levels are decoded in software
// without GPU support, and ETC1 levels always; other formats are cut into
// levels in place. Every level must lie wholly inside the data, and a file
// may describe at most 16 levels.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "renderer/Configuration.h"
#include "renderer/Etc1Decoder.h"
#include "renderer/Image.h"
#include "renderer/LittleEndian.h"
#include "renderer/PvrtcDecoder.h"

namespace kite {

namespace {

using PF = Texture2D::PixelFormat;

constexpr int64_t kHeaderSize = 52;
constexpr uint32_t kPvr3Version = 0x03525650;

std::atomic<bool> g_pvrV2Premultiplied{false};

uint64_t read64(const unsigned char* p) {
    return static_cast<uint64_t>(readLittleEndian32(p)) | (static_cast<uint64_t>(readLittleEndian32(p + 4)) << 32);
}

const std::map<uint32_t, PF>& v2Formats() {
    static const std::map<uint32_t, PF> formats = {
        {0x10, PF::RGBA4444}, {0x11, PF::RGB5A1}, {0x12, PF::RGBA8888}, {0x13, PF::RGB565},
        {0x15, PF::RGB888},   {0x16, PF::I8},     {0x17, PF::AI88},     {0x18, PF::PVRTC2A},
        {0x19, PF::PVRTC4A},  {0x1A, PF::BGRA8888}, {0x1B, PF::A8},
    };
    return formats;
}

const std::map<uint64_t, PF>& v3Formats() {
    static const std::map<uint64_t, PF> formats = {
        {0, PF::PVRTC2},
        {1, PF::PVRTC2A},
        {2, PF::PVRTC4},
        {3, PF::PVRTC4A},
        {6, PF::ETC},
        {0x0808080861726762ULL, PF::BGRA8888},
        {0x0808080861626772ULL, PF::RGBA8888},
        {0x0404040461626772ULL, PF::RGBA4444},
        {0x0105050561626772ULL, PF::RGB5A1},
        {0x0005060500626772ULL, PF::RGB565},
        {0x0008080800626772ULL, PF::RGB888},
        {0x0000000800000061ULL, PF::A8},
        {0x000000080000006CULL, PF::I8},
        {0x000008080000616CULL, PF::AI88},
    };
    return formats;
}

bool isPvrtc(PF format) {
    return format == PF::PVRTC2 || format == PF::PVRTC2A || format == PF::PVRTC4 || format == PF::PVRTC4A;
}

// ETC1 always, and PVRTC without GPU support, are decoded here into levels
// of their own; every other format is uploaded as the file holds it.
bool decodedInSoftware(PF format) {
    Configuration* conf = Configuration::getInstance();
    return format == PF::ETC || (isPvrtc(format) && (conf == nullptr || !conf->supportsPVRTC()));
}

// Closes a file descriptor when it goes.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) close(fd);
    }
};

// The checks both versions make of the size and format before anything is
// allocated. Logs and returns false when the file cannot be loaded here.
bool acceptFormat(PF format, uint32_t width, uint32_t height, PF* deviceFormat) {
    Configuration* conf = Configuration::getInstance();
    if (!Image::acceptSize("PVR", width, height, 4)) {
        return false;
    }
    // GL ES 2.0 takes sizes that are not powers of two, so they are not
    // refused here (the configuration only knows once a GL view exists,
    // and images may be decoded before that).
    *deviceFormat = Image::toDeviceFormat(format);
    if (Texture2D::formatInfo(*deviceFormat) == nullptr) {
        log("Image: PVR pixel format %d cannot be uploaded", static_cast<int>(format));
        return false;
    }
    if (format == PF::BGRA8888 && (conf == nullptr || !conf->supportsBGRA8888())) {
        log("Image: this GPU cannot load a BGRA8888 PVR");
        return false;
    }
    return true;
}

} // namespace

void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    g_pvrV2Premultiplied.store(haveAlphaPremultiplied);
}

bool Image::getPVRImagesHavePremultipliedAlpha() {
    return g_pvrV2Premultiplied.load();
}

bool Image::initWithPvrv2Data(const unsigned char* data, int64_t length) {
    if (length < kHeaderSize || std::memcmp(data + 44, "PVR!", 4) != 0) {
        return false; // not version 2; the caller tries version 3
    }
    const uint32_t height = readLittleEndian32(data + 4);
    const uint32_t width = readLittleEndian32(data + 8);
    const uint32_t code = readLittleEndian32(data + 16) & 0xFF;
    const uint32_t dataLength = readLittleEndian32(data + 20);

    auto found = v2Formats().find(code);
    if (found == v2Formats().end()) {
        log("Image: unknown PVR (version 2) pixel format 0x%02X", code);
        return false;
    }
    PF deviceFormat = PF::NONE;
    if (!acceptFormat(found->second, width, height, &deviceFormat)) {
        return false;
    }
    if (static_cast<int64_t>(dataLength) > length - kHeaderSize) {
        log("Image: the PVR header promises %u bytes of data; the file holds %lld", dataLength,
            static_cast<long long>(length - kHeaderSize));
        return false;
    }
    const int64_t bytes = length - kHeaderSize;
    unsigned char* copy = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
    if (copy == nullptr) {
        log("Image: out of memory for a PVR of %lld bytes", static_cast<long long>(bytes));
        return false;
    }
    std::memcpy(copy, data + kHeaderSize, static_cast<size_t>(bytes));
    releasePixels();
    _pixels = copy;
    _pixelBytes = bytes;
    _width = static_cast<int32_t>(width);
    _height = static_cast<int32_t>(height);
    _pixelFormat = deviceFormat;
    _premultiplied = g_pvrV2Premultiplied.load();
    // Version 2 names no level count: levels follow while data remains.
    return cutPvrLevels(found->second, -1, dataLength);
}

int Image::initWithMappedPvrFile(const std::string& fullPath) {
    // Anything but a regular file (a FIFO is not waited on) is left to the
    // whole-file read, which says what it is.
    int64_t size = 0;
    std::string notAFile;
    FileDescriptor file{FileUtils::openRegularFile(fullPath, size, notAFile)};
    unsigned char header[kHeaderSize];
    if (file.fd < 0 || size < kHeaderSize ||
        pread(file.fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
        readLittleEndian32(header) != kPvr3Version) {
        return 0;
    }
    auto found = v3Formats().find(read64(header + 8));
    if (found == v3Formats().end() || decodedInSoftware(found->second)) {
        return 0;
    }
    const size_t length = static_cast<size_t>(size);
    // Private: a writer of the pixels changes its own copy, never the file.
    // Not populated: a texture whose GPU copy waits (TextureCache) touches
    // its pages only then, and reading them faults them in 64 KB at a time.
    void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE, file.fd, 0);
    if (mapping == MAP_FAILED) {
        return 0;
    }
    _kind = Format::PVR;
    bool tookMapping = false;
    const bool ok = initWithPvrv3Data(static_cast<const unsigned char*>(mapping), static_cast<int64_t>(length),
                                      mapping, length, &tookMapping);
    if (!tookMapping) {
        munmap(mapping, length);
    }
    return ok ? 1 : -1;
}

bool Image::initWithPvrv3Data(const unsigned char* data, int64_t length, void* mapping, size_t mappingLength,
                              bool* tookMapping) {
    if (tookMapping != nullptr) {
        *tookMapping = false;
    }
    if (length < kHeaderSize || readLittleEndian32(data) != kPvr3Version) {
        log("Image: not a PVR file");
        return false;
    }
    const uint32_t flags = readLittleEndian32(data + 4);
    const uint64_t code = read64(data + 8);
    const uint32_t height = readLittleEndian32(data + 24);
    const uint32_t width = readLittleEndian32(data + 28);
    const uint32_t mipmaps = readLittleEndian32(data + 44);
    const uint32_t metaLength = readLittleEndian32(data + 48);

    auto found = v3Formats().find(code);
    if (found == v3Formats().end()) {
        log("Image: unsupported PVR (version 3) pixel format 0x%016llX", static_cast<unsigned long long>(code));
        return false;
    }
    PF deviceFormat = PF::NONE;
    if (!acceptFormat(found->second, width, height, &deviceFormat)) {
        return false;
    }
    if (static_cast<int64_t>(metaLength) > length - kHeaderSize) {
        log("Image: the PVR meta-data (%u bytes) runs past the end of the file", metaLength);
        return false;
    }
    // A count of 0 names no level: the first level is still cut (to check
    // that the data holds it, and to decode it where needed) and then
    // dropped, so that the texture uploads the pixels as one level.
    const uint32_t levels = mipmaps == 0 ? 1 : mipmaps;
    if (levels > static_cast<uint32_t>(MAX_LEVELS)) {
        log("Image: a PVR with %u mipmap levels; at most %d are supported", levels, MAX_LEVELS);
        return false;
    }
    const int64_t bytes = length - kHeaderSize - metaLength;
    if (mapping != nullptr && !decodedInSoftware(found->second) && bytes > 0) {
        // The levels are cut in place: the pixels stay in the file's mapping.
        releasePixels();
        _mapping = mapping;
        _mappingLength = mappingLength;
        if (tookMapping != nullptr) {
            *tookMapping = true;
        }
        _pixels = const_cast<unsigned char*>(data) + kHeaderSize + metaLength;
    } else {
        unsigned char* copy = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes > 0 ? bytes : 1)));
        if (copy == nullptr) {
            log("Image: out of memory for a PVR of %lld bytes", static_cast<long long>(bytes));
            return false;
        }
        std::memcpy(copy, data + kHeaderSize + metaLength, static_cast<size_t>(bytes));
        releasePixels();
        _pixels = copy;
    }
    _pixelBytes = bytes;
    _width = static_cast<int32_t>(width);
    _height = static_cast<int32_t>(height);
    _pixelFormat = deviceFormat;
    // The header says whether the colours are premultiplied.
    _premultiplied = (flags & 0x02) != 0;
    if (!cutPvrLevels(found->second, static_cast<int>(levels), bytes)) {
        return false;
    }
    if (mipmaps == 0) {
        // The pixels stay (a decoded level becomes the image's own buffer).
        _levels[0] = MipLevel();
        _levelCount = 0;
        _ownsLevels = false;
    }
    return true;
}

bool Image::cutPvrLevels(Texture2D::PixelFormat sourceFormat, int levels, int64_t dataLimit) {
    const bool pvrtc = isPvrtc(sourceFormat);
    const bool twoBit = sourceFormat == PF::PVRTC2 || sourceFormat == PF::PVRTC2A;
    const bool etc = sourceFormat == PF::ETC;
    const bool software = decodedInSoftware(sourceFormat);
    const Texture2D::PixelFormatInfo* info = Texture2D::formatInfo(pvrtc || etc ? PF::RGBA8888 : sourceFormat);

    // Software-decoded levels get buffers of their own; the copied file data
    // is then only their source.
    unsigned char* source = _pixels;
    if (software) {
        _pixels = nullptr;
        _pixelBytes = 0;
        _ownsLevels = true;
    }
    _levelCount = 0;

    int w = _width;
    int h = _height;
    int64_t offset = 0;
    bool ok = true;
    while (levels < 0 ? offset < dataLimit : _levelCount < levels) {
        if (_levelCount == MAX_LEVELS) {
            log("Image: the PVR data holds more than %d mipmap levels", MAX_LEVELS);
            ok = false;
            break;
        }
        int64_t size = 0;
        if (pvrtc) {
            size = pvrtcDataSize(w, h, twoBit);
        } else if (etc) {
            size = etc1DataSize(w, h);
        } else {
            size = static_cast<int64_t>(w) * h * info->bits / 8;
        }
        if (size <= 0 || size > dataLimit - offset) {
            log("Image: PVR mipmap level %d (%d x %d) runs past the end of the data", _levelCount, w, h);
            ok = false;
            break;
        }
        MipLevel& level = _levels[_levelCount];
        if (software) {
            const int channels = etc ? 3 : 4;
            const int64_t decodedBytes = static_cast<int64_t>(w) * h * channels;
            unsigned char* decoded = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(decodedBytes)));
            if (decoded == nullptr) {
                log("Image: out of memory decoding a %d x %d PVR level", w, h);
                ok = false;
                break;
            }
            if (etc) {
                decodeEtc1(source + offset, decoded, w, h, 3, w * 3);
            } else {
                decodePvrtc(source + offset, w, h, decoded, twoBit);
            }
            level.bytes = decoded;
            level.byteCount = static_cast<int32_t>(decodedBytes);
        } else {
            level.bytes = source + offset;
            level.byteCount = static_cast<int32_t>(size);
        }
        ++_levelCount;
        offset += size;
        w = w > 1 ? w >> 1 : 1;
        h = h > 1 ? h >> 1 : 1;
    }

    if (ok && _levelCount == 0) {
        log("Image: the PVR file holds no image data");
        ok = false;
    }
    if (software) {
        std::free(source);
        if (ok) {
            _pixels = _levels[0].bytes;
            _pixelBytes = _levels[0].byteCount;
        }
    }
    return ok;
}

} // namespace kite

// Decoded images uploaded as textures: any bytes are decoded as an image
// file, and an image that decodes is uploaded on a real GL context (an
// off-screen surface) in its own format and converted to every format a
// texture can be asked for. Whatever pixel format the file chose, an upload
// either fails with a log line or makes a texture of the image's size.
#include <cstddef>
#include <cstdint>

#include "FuzzEngine.h"
#include "FuzzSupport.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"

namespace {

using PF = kite::Texture2D::PixelFormat;

// Made once: an engine on a small off-screen surface (its GL context is
// current for every input). Kept for the whole run.
kitetest::HeadlessApp* s_app = nullptr;

const PF kRequests[] = {PF::AUTO, PF::RGBA8888, PF::RGB888, PF::RGB565, PF::A8, PF::I8,
                        PF::AI88, PF::RGBA4444, PF::RGB5A1, PF::BGRA8888, PF::NONE};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    s_app = kitefuzz::startEngine(16, 16, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kite::Image* image = new kite::Image();
    if (image->initWithImageData(data, static_cast<int64_t>(size))) {
        FUZZ_CHECK(image->getWidth() >= 1 && image->getWidth() <= kite::Image::maxSide());
        FUZZ_CHECK(image->getHeight() >= 1 && image->getHeight() <= kite::Image::maxSide());
        for (PF request : kRequests) {
            kite::Texture2D* texture = new kite::Texture2D();
            if (texture->initWithImageAndFormat(image, request)) {
                FUZZ_CHECK(texture->getPixelsWide() == image->getWidth());
                FUZZ_CHECK(texture->getPixelsHigh() == image->getHeight());
                FUZZ_CHECK(texture->getPixelFormat() != PF::AUTO && texture->getPixelFormat() != PF::NONE);
            }
            texture->release();
        }
    }
    image->release();
    return 0;
}

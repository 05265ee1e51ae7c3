// Sprite sheets: the input is a sprite sheet's property list, read by the
// sprite-frame cache from the resource folder of an engine on an off-screen
// surface (formats 0 to 3, aliases, trimmed and rotated frames, the texture
// named in the metadata or beside the list). Each line of the input is also
// read as a rectangle, point and size text.
//
// What every sheet must keep: no crash; frames only for a sheet whose
// texture loaded, each with that texture; no texture by a name that leaves
// the resource folder, whatever the sheet names. The symbolic link planted
// in the folder ("link.png", to the outside image) belongs to it, as a
// packager's links do, and may be followed; the outside image is reached
// through it only, never by its own path.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "FuzzEngine.h"
#include "FuzzSupport.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/math/Geometry.h"
#include "platform/PropertyList.h"
#include "renderer/TextureCache.h"

namespace {

// A 4 x 4 red RGBA PNG: the sheets' texture, and the image outside the
// resource folder that no sheet may name.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa9, 0xf1, 0x9e, 0x7e, 0x00, 0x00, 0x00, 0x12, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x19, 0x33, 0x90, 0x2e, 0x00, 0x00, 0x3c, 0x40,
    0x1f, 0xe1, 0xe0, 0x81, 0x77, 0xb4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

kitetest::HeadlessApp* s_app = nullptr;

std::string resources() { return kitefuzz::scratchFolder() + "res/"; }
std::string outside() { return kitefuzz::scratchFolder() + "outside.png"; }
std::string link() { return resources() + "link.png"; }

void readGeometryTexts(const uint8_t* data, size_t size) {
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            const std::string text(reinterpret_cast<const char*>(data) + start, i - start);
            (void)kite::RectFromString(text);
            (void)kite::PointFromString(text);
            (void)kite::SizeFromString(text);
            start = i + 1;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::mkdir(resources().c_str(), 0777);
    ::mkdir((resources() + "sub").c_str(), 0777);
    kitefuzz::writeFile(resources() + "sheet.png", kPng, sizeof kPng);
    kitefuzz::writeFile(resources() + "sub/art.png", kPng, sizeof kPng);
    kitefuzz::writeFile(outside(), kPng, sizeof kPng);
    ::unlink(link().c_str());
    if (::symlink(outside().c_str(), link().c_str()) != 0) {
        std::fprintf(stderr, "fuzz: cannot plant %s\n", link().c_str());
        std::abort();
    }
    s_app = kitefuzz::startEngine(16, 16, false);
    kite::FileUtils::getInstance()->setSearchPaths({resources()});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readGeometryTexts(data, size);

    kitefuzz::writeFile(resources() + "sheet.plist", data, size);
    kite::FileUtils::getInstance()->purgeCachedEntries();
    kite::SpriteFrameCache* cache = kite::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("sheet.plist");
    kite::TextureCache* textures = s_app->director()->getTextureCache();
    FUZZ_CHECK(textures->getTextureForKey(outside()) == nullptr);

    // Every frame the sheet names that the cache now holds has a texture.
    kite::ValueMap sheet;
    std::string error;
    if (kite::PropertyList::parseMap(reinterpret_cast<const char*>(data), size, sheet, error)) {
        auto frames = sheet.find("frames");
        if (frames != sheet.end() && frames->second.getType() == kite::Value::Type::MAP) {
            for (const auto& entry : frames->second.asValueMap()) {
                kite::SpriteFrame* frame = cache->getSpriteFrameByName(entry.first);
                if (frame == nullptr) continue;
                FUZZ_CHECK(cache->isSpriteFramesWithFileLoaded("sheet.plist"));
                FUZZ_CHECK(frame->getTexture() != nullptr);
            }
        }
    }

    kite::SpriteFrameCache::destroyInstance();
    textures->removeUnusedTextures();
    return 0;
}

/*
 * Implements the process-wide SpriteFrameCache, which reads sprite-sheet property lists into
 * SpriteFrames keyed by frame name, plus an alias map from extra names to frame names.
 * addSpriteFramesWithFile resolves the sheet and its texture, loads the texture through the
 * director's texture cache, and passes the parsed dictionary to addSpriteFramesWithDictionary.
 * Only a successful load records the file name, so later calls for it return at once. A lookup by
 * name tries the frame map first and then one alias hop.
 */
#include "2d/SpriteFrameCache.h"

#include <cmath>
#include <new>

#include "2d/SpriteFrame.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/math/Geometry.h" // RectFromString and friends
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace kite {

// Created by the first getInstance and released by destroyInstance.
SpriteFrameCache* SpriteFrameCache::s_instance = nullptr;

namespace {

// The entry under `key`, or Value::Null when the map has none: a missing
// key reads as zero, false or empty.
const Value& valueAt(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

// Why a sheet cannot be read, or null when its shape is sound.
const char* sheetFault(const ValueMap& dictionary, int* format) {
    const Value& frames = valueAt(dictionary, "frames");
    if (frames.getType() != Value::Type::MAP) return "no \"frames\" dictionary";
    *format = 0;
    // A sheet without metadata is format 0, and metadata without a format key also reads 0 through
    // Value::Null.
    auto metadata = dictionary.find("metadata");
    if (metadata != dictionary.end()) {
        if (metadata->second.getType() != Value::Type::MAP) return "\"metadata\" is not a dictionary";
        *format = valueAt(metadata->second.asValueMap(), "format").asInt();
    }
    // Only formats 0 to 3 have a parsing branch in addSpriteFramesWithDictionary.
    if (*format < 0 || *format > 3) return "unsupported format";
    return nullptr;
}

// The texture named like the property list: its name with ".png" in place
// of the extension of its last path component.
std::string textureNameBeside(const std::string& plist) {
    const size_t slash = plist.find_last_of('/');
    const size_t dot = plist.find_last_of('.');
    std::string base = plist;
    // The dot counts only after the last slash: "ui/a.plist" gives "ui/a.png", and "ui.v2/a" gives
    // "ui.v2/a.png".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base = plist.substr(0, dot);
    return base + ".png";
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // When allocation fails, null is returned and the next call tries again.
    if (!s_instance) {
        s_instance = new (std::nothrow) SpriteFrameCache();
        if (!s_instance) log("SpriteFrameCache::getInstance: out of memory");
    }
    return s_instance;
}

void SpriteFrameCache::destroyInstance() {
    SpriteFrameCache* cache = s_instance;
    // The pointer is cleared before the release, so a later getInstance builds a fresh cache
    // instead of returning the released one.
    s_instance = nullptr;
    if (cache) cache->release();
}

SpriteFrameCache::SpriteFrameCache() {
    _spriteFrames.reserve(20);
    _spriteFramesAliases.reserve(20);
}

SpriteFrameCache::~SpriteFrameCache() = default;

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _loadedFileNames.count(plist) != 0;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    // A sheet already recorded is skipped without reading its file.
    if (_loadedFileNames.count(plist)) return;

    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plist);
    const ValueMap dictionary = files->getValueMapFromFile(fullPath);

    int format = 0;
    if (const char* fault = sheetFault(dictionary, &format)) {
        log("SpriteFrameCache: refusing sprite sheet %s: %s", plist.c_str(), fault);
        return;
    }

    std::string texturePath;
    auto metadata = dictionary.find("metadata");
    if (metadata != dictionary.end()) {
        texturePath = valueAt(metadata->second.asValueMap(), "textureFileName").asString();
    }
    if (!texturePath.empty()) {
        const std::string named = texturePath;
        // A texture name from the metadata is taken relative to the sheet's folder; an empty
        // result means the name reaches outside the resource folders.
        texturePath = files->fullPathFromRelativeFile(named, plist);
        if (texturePath.empty()) {
            // A name leaving the resource folders (logged by the resolution).
            files->logOnce("SpriteFrameCache: refusing sprite sheet %s: its texture name leaves the resource folders",
                           plist.c_str());
            return;
        }
        // Found in a resource folder, links in it followed: refused (logged
        // once) when no resource folder holds it. Not recorded, so a later
        // call tries again.
        texturePath = files->fullPathOfNameInResourceFile(texturePath, plist);
        if (texturePath.empty()) {
            files->logOnce("SpriteFrameCache: texture %s of sprite sheet %s could not be loaded", named.c_str(),
                           plist.c_str());
            return;
        }
    } else {
        // Without a textureFileName, the texture is the .png beside the sheet.
        texturePath = textureNameBeside(plist);
    }

    TextureCache* textures = Director::getInstance()->getTextureCache();
    Texture2D* texture = textures ? textures->addImage(texturePath) : nullptr;
    if (!texture) {
        // Not recorded: a later call tries again.
        log("SpriteFrameCache: texture %s of sprite sheet %s could not be loaded", texturePath.c_str(),
            plist.c_str());
        return;
    }
    // Only a sheet whose dictionary was accepted is recorded.
    if (addSpriteFramesWithDictionary(dictionary, texture)) _loadedFileNames.insert(plist);
}

bool SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture) {
    int format = 0;
    // The shape is checked again here, because a caller can pass a dictionary directly.
    if (const char* fault = sheetFault(dictionary, &format)) {
        log("SpriteFrameCache: refusing sprite sheet: %s", fault);
        return false;
    }

    for (const auto& entry : valueAt(dictionary, "frames").asValueMap()) {
        const std::string& name = entry.first;
        // A name already present, from this sheet or an earlier one, is left alone, and in format
        // 3 its aliases are not recorded either.
        if (_spriteFrames.at(name)) continue;  // the frame loaded first stays
        if (entry.second.getType() != Value::Type::MAP) {
            log("SpriteFrameCache: frame %s is not a dictionary; skipped", name.c_str());
            continue;
        }
        const ValueMap& f = entry.second.asValueMap();

        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size sourceSize;
        switch (format) {
        case 0:
            rect = Rect(valueAt(f, "x").asFloat(), valueAt(f, "y").asFloat(), valueAt(f, "width").asFloat(),
                        valueAt(f, "height").asFloat());
            offset = Vec2(valueAt(f, "offsetX").asFloat(), valueAt(f, "offsetY").asFloat());
            // Format 0 takes the absolute value of the original size, so a negative stored width
            // reads as positive.
            sourceSize = Size(static_cast<float>(std::abs(valueAt(f, "originalWidth").asInt())),
                              static_cast<float>(std::abs(valueAt(f, "originalHeight").asInt())));
            break;
        case 1:
        case 2:
            rect = RectFromString(valueAt(f, "frame").asString());
            // Format 1 has no rotation; only format 2 reads "rotated".
            rotated = format == 2 && valueAt(f, "rotated").asBool();
            offset = PointFromString(valueAt(f, "offset").asString());
            sourceSize = SizeFromString(valueAt(f, "sourceSize").asString());
            break;
        default: {
            const Size spriteSize = SizeFromString(valueAt(f, "spriteSize").asString());
            const Rect textureRect = RectFromString(valueAt(f, "textureRect").asString());
            // Format 3 keeps the texture rect's origin but uses spriteSize as the frame's size.
            rect = Rect(textureRect.origin, spriteSize);
            offset = PointFromString(valueAt(f, "spriteOffset").asString());
            sourceSize = SizeFromString(valueAt(f, "spriteSourceSize").asString());
            rotated = valueAt(f, "textureRotated").asBool();
            for (const Value& alias : valueAt(f, "aliases").asValueVector()) {
                // Each alias maps to this frame's name; a later alias with the same name replaces
                // it.
                _spriteFramesAliases[alias.asString()] = Value(name);
            }
            break;
        }
        }

        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, sourceSize);
        // A frame that could not be allocated is skipped, and the sheet still counts as loaded.
        if (frame) _spriteFrames.insert(name, frame);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) {
        log("SpriteFrameCache::addSpriteFrame: refusing a null frame for %s", name.c_str());
        return;
    }
    _spriteFrames.insert(name, frame);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    if (SpriteFrame* frame = _spriteFrames.at(name)) return frame;
    auto alias = _spriteFramesAliases.find(name);
    if (alias == _spriteFramesAliases.end()) return nullptr;
    // An alias stores a frame name rather than a frame, so the frame map is searched again; an
    // empty stored name yields null.
    const std::string key = alias->second.asString();
    return key.empty() ? nullptr : _spriteFrames.at(key);
}

} // namespace kite

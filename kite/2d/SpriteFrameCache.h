// kite::SpriteFrameCache: the process-wide registry of sprite frames by name,
// filled from sprite-sheet property lists (formats 0 to 3) whose texture is
// loaded through the director's texture cache. The game loads its sheets at
// start-up and then makes nearly every sprite by frame name.
//
// Ownership: the cache retains every frame it holds (and each frame retains
// its sheet's texture) until destroyInstance, which the director calls at its
// purge; there is no removal of single frames or sheets. getSpriteFrameByName
// returns the cached frame without a reference for the caller: retain it (a
// sprite showing it retains the texture, not the frame) to keep it past
// destroyInstance.
//
// Main thread only.
#pragma once

#include <set>
#include <string>

#include "2d/SpriteFrame.h" // complete type for the Map
#include "base/Map.h"
#include "base/Ref.h"
#include "base/Value.h" // ValueMap

namespace kite {

class Texture2D;

class SpriteFrameCache : public Ref {
public:
    // The shared cache, created on first use.
    static SpriteFrameCache* getInstance();
    // Releases the cache and every frame in it; the next getInstance makes a
    // new, empty one.
    static void destroyInstance();

    ~SpriteFrameCache() override;

    // Loads a sprite sheet once per name: the property list, then its texture
    // (the metadata's "textureFileName" beside the list, else the list's name
    // with ".png" in place of its extension), then one frame per entry. A
    // texture the list names is loaded only from a resource folder, symbolic
    // links in it followed (FileUtils::fullPathOfNameInResourceFile). A
    // sheet whose texture cannot be loaded or is refused, or that is
    // malformed (no "frames", a format outside 0 to 3, metadata that is not
    // a dictionary), adds nothing and is not recorded, so a later call tries
    // again; the reason is logged (a refused or missing texture name once).
    void addSpriteFramesWithFile(const std::string& plist);
    // Adds the frames of a parsed sheet drawing `texture`. A frame name
    // already cached keeps its earlier frame. False, with a log line, for a
    // malformed sheet (nothing is added).
    bool addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);
    // Stores a frame under a name (retained), replacing any frame of that
    // name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // The frame by name, else by alias; null when neither is known.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    // Whether addSpriteFramesWithFile has loaded this name.
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

private:
    SpriteFrameCache();

    Map<std::string, SpriteFrame*> _spriteFrames;
    ValueMap _spriteFramesAliases;
    std::set<std::string> _loadedFileNames;

    static SpriteFrameCache* s_instance;
};

} // namespace kite

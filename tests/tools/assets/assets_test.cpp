// The generated resources: every name the game loads exists, and every file
// is in the form the engine reads. Sheets and fonts are read with the
// engine's property-list parser and a line parser of the descriptor form,
// and sheets are loaded through the engine's sprite-frame cache as well,
// fonts through its bitmap-font parser and a label;
// pictures and sheet textures by their PVR headers, PNG and JPEG files with
// libpng and libjpeg;
// sounds and music by probing and decoding them with FFmpeg. One check per
// resource kind (checkSheet, checkPicture, checkFont, checkSound), each the
// place where the engine's own loader for that kind is asked as well.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <fcntl.h>
#include <jpeglib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <AL/al.h> // the OpenAL sample formats the effect reader gives
#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "2d/FontFNTConfiguration.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "2d/Scene.h"
#include "audio/KSSoundFileDecoder.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/math/Geometry.h"
#include "platform/PropertyList.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/HeadlessApp.h"
#include "support/HelpText.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "support/TempDir.h"

namespace {

const std::string kResources = std::string(KITE_RESOURCE_DIR) + "/";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

// The generator's command that writes only `names` into `output` (two jobs,
// without leak checks: the generator is not what these tests look at).
std::string assetgenCommand(const std::string& output, const std::vector<std::string>& names,
                            const std::string& extraOptions = "") {
    std::string only;
    for (const std::string& n : names) only += (only.empty() ? "" : ",") + n;
    return std::string("ASAN_OPTIONS=detect_leaks=0 '") + KITE_ASSETGEN_PROGRAM + "' --jobs=2 --output='" + output +
           "'" + extraOptions + " --only=" + only;
}

// The required names by kind ("frame", "sheet", "image", "font", "sound", "music").
std::map<std::string, std::vector<std::string>> requirements() {
    std::map<std::string, std::vector<std::string>> kinds;
    std::ifstream in(KITE_ASSET_REQUIREMENTS);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        kinds[line.substr(0, space)].push_back(line.substr(space + 1));
    }
    return kinds;
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// "{{x,y},{w,h}}" or "{w,h}" into numbers; false when malformed.
bool numbersIn(const std::string& text, std::vector<int>* out) {
    out->clear();
    std::string digits;
    for (char c : text + ",") {
        if ((c >= '0' && c <= '9') || c == '-') {
            digits += c;
        } else if (!digits.empty()) {
            out->push_back(std::atoi(digits.c_str()));
            digits.clear();
        }
    }
    return !out->empty();
}

kite::ValueMap parsePlist(const std::string& path) {
    const std::string bytes = readFile(path);
    kite::ValueMap map;
    std::string error;
    EXPECT_TRUE(kite::PropertyList::parseMap(bytes.data(), bytes.size(), map, error)) << path << ": " << error;
    return map;
}

// ---- PVR files -----------------------------------------------------------

uint32_t u32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

struct Pvr {
    int width = 0, height = 0;
    bool rgba = false;
};

// Uncompressed PVR version 3: RGBA8888 (premultiplied, flagged) or RGB565,
// one surface, one level, and exactly the bytes its size calls for.
Pvr checkPicture(const std::string& name) {
    SCOPED_TRACE(name);
    const std::string b = readFile(kResources + name);
    Pvr pvr;
    if (b.size() < 52) {
        ADD_FAILURE() << "too short";
        return pvr;
    }
    EXPECT_EQ(u32(b, 0), 0x03525650u);
    const uint64_t format = u32(b, 8) | static_cast<uint64_t>(u32(b, 12)) << 32;
    pvr.rgba = format == 0x0808080861626772ull;
    EXPECT_TRUE(pvr.rgba || format == 0x0005060500626772ull) << std::hex << format;
    EXPECT_EQ((u32(b, 4) & 2) != 0, pvr.rgba) << "premultiplied flag";
    pvr.height = static_cast<int>(u32(b, 24));
    pvr.width = static_cast<int>(u32(b, 28));
    EXPECT_EQ(u32(b, 44), 1u) << "mipmap levels";
    const size_t bytes = static_cast<size_t>(pvr.width) * pvr.height * (pvr.rgba ? 4 : 2);
    EXPECT_EQ(b.size(), 52 + u32(b, 48) + bytes);
    return pvr;
}

// A texture's RGBA8888 pixels (rows from the top) after the PVR header and
// its metadata; no pixels (and a failure) when the sizes do not add up.
struct Texels {
    std::string bytes;
    size_t start = 0;
    int width = 0, height = 0;

    bool ok() const { return width > 0; }
    // Red, green, blue and alpha of the texel at (x, y), y from the top.
    unsigned char at(int x, int y, int channel) const {
        return static_cast<unsigned char>(bytes[start + (static_cast<size_t>(y) * width + x) * 4 + channel]);
    }
};

Texels readTexels(const std::string& name) {
    Texels texels;
    texels.bytes = readFile(kResources + name);
    if (texels.bytes.size() < 52) {
        ADD_FAILURE() << name << " is too short";
        return texels;
    }
    texels.start = 52 + u32(texels.bytes, 48);
    const int width = static_cast<int>(u32(texels.bytes, 28));
    const int height = static_cast<int>(u32(texels.bytes, 24));
    if (texels.bytes.size() != texels.start + static_cast<size_t>(width) * height * 4) {
        ADD_FAILURE() << name << " does not hold " << width << " x " << height << " RGBA8888 texels";
        return texels;
    }
    texels.width = width;
    texels.height = height;
    return texels;
}

// ---- Sprite sheets -------------------------------------------------------

// The largest side a generated sheet may have (what the game's devices
// take; the engine refuses a texture above the GPU's limit).
constexpr int kMaxSheetSide = 4096;

// A frame as its sheet gives it: its rectangle in the texture, its canvas
// size and where that rectangle lies on the canvas (y down).
struct SheetFrame {
    std::string plist;
    Rect rect;
    int canvasW = 0, canvasH = 0;
    Rect onCanvas;
};

struct Sheet {
    std::string texture;
    int width = 0, height = 0;
    std::map<std::string, SheetFrame> frames;
};

// The engine's own loader: the sheet loads through the sprite-frame cache
// (in an off-screen engine of its own) and gives every frame with its
// rectangle on the sheet's texture, and a sprite of a trimmed frame has the
// whole canvas's size, with the kept part where it lies on the canvas.
void checkSheetInEngine(const std::string& plist, const Sheet& sheet) {
    kitetest::HeadlessOptions options;
    options.pixelWidth = 64;
    options.pixelHeight = 64;
    options.pointScale = 1.0f;
    kitetest::HeadlessApp app(options);
    ASSERT_TRUE(app.ok()) << app.error();
    kite::FileUtils::getInstance()->setSearchPaths({kResources});
    kite::SpriteFrameCache* cache = kite::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(plist);
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(plist));
    for (const auto& f : sheet.frames) {
        SCOPED_TRACE(f.first);
        kite::SpriteFrame* frame = cache->getSpriteFrameByName(f.first);
        ASSERT_NE(frame, nullptr);
        const Rect& r = f.second.rect;
        EXPECT_EQ(frame->getRectInPixels(), kite::Rect(static_cast<float>(r.x), static_cast<float>(r.y),
                                                       static_cast<float>(r.w), static_cast<float>(r.h)));
        const kite::Size canvas(static_cast<float>(f.second.canvasW), static_cast<float>(f.second.canvasH));
        EXPECT_EQ(frame->getOriginalSizeInPixels(), canvas);
        kite::Sprite* sprite = kite::Sprite::createWithSpriteFrame(frame);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), canvas) << "a trimmed frame keeps its canvas as its size";
        // The kept part's bottom-left corner on the canvas, y up.
        const Rect& kept = f.second.onCanvas;
        const kite::Vec2 corner(static_cast<float>(kept.x), static_cast<float>(f.second.canvasH - kept.y - kept.h));
        EXPECT_EQ(sprite->getOffsetPosition(), corner);
        sprite->setFlippedX(true);
        EXPECT_EQ(sprite->getOffsetPosition(),
                  kite::Vec2(static_cast<float>(f.second.canvasW - kept.x - kept.w), corner.y))
            << "flipped, the kept part lies mirrored on the canvas";
        ASSERT_NE(frame->getTexture(), nullptr);
        EXPECT_EQ(frame->getTexture()->getPixelsWide(), sheet.width);
        EXPECT_EQ(frame->getTexture()->getPixelsHigh(), sheet.height);
    }
}

// A sheet of format 2 or 3 whose frames are unrotated rectangles inside an
// RGBA8888 PVR texture of at most kMaxSheetSide on a side; a trimmed frame
// names its canvas size, where its rectangle lies on the canvas, and the
// offset of that part's centre from the canvas's centre (y up) that goes
// with it.
Sheet checkSheet(const std::string& plist) {
    SCOPED_TRACE(plist);
    Sheet sheet;
    const kite::ValueMap root = parsePlist(kResources + plist);
    const kite::ValueMap& metadata = root.at("metadata").asValueMap();
    const int format = metadata.at("format").asInt();
    EXPECT_TRUE(format == 2 || format == 3) << format;
    sheet.texture = metadata.at("textureFileName").asString();
    const Pvr texture = checkPicture(sheet.texture);
    EXPECT_TRUE(texture.rgba) << "a sheet keeps its alpha";
    sheet.width = texture.width;
    sheet.height = texture.height;
    EXPECT_LE(texture.width, kMaxSheetSide);
    EXPECT_LE(texture.height, kMaxSheetSide);
    std::vector<int> n;
    for (const auto& entry : root.at("frames").asValueMap()) {
        SCOPED_TRACE(entry.first);
        const kite::ValueMap& frame = entry.second.asValueMap();
        if (!numbersIn(frame.at("frame").asString(), &n) || n.size() != 4) {
            ADD_FAILURE() << "malformed frame rectangle";
            continue;
        }
        const Rect r{n[0], n[1], n[2], n[3]};
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.w, texture.width);
        EXPECT_LE(r.y + r.h, texture.height);
        EXPECT_FALSE(frame.at("rotated").asBool());
        SheetFrame placed;
        placed.plist = plist;
        placed.rect = r;
        if (!numbersIn(frame.at("sourceSize").asString(), &n) || n.size() != 2) {
            ADD_FAILURE() << "malformed source size";
            continue;
        }
        placed.canvasW = n[0];
        placed.canvasH = n[1];
        if (!numbersIn(frame.at("sourceColorRect").asString(), &n) || n.size() != 4) {
            ADD_FAILURE() << "malformed source colour rectangle";
            continue;
        }
        placed.onCanvas = Rect{n[0], n[1], n[2], n[3]};
        const Rect& kept = placed.onCanvas;
        EXPECT_EQ(kept.w, r.w);
        EXPECT_EQ(kept.h, r.h);
        EXPECT_TRUE(kept.x >= 0 && kept.y >= 0 && kept.x + kept.w <= placed.canvasW &&
                    kept.y + kept.h <= placed.canvasH)
            << "the kept part lies on the canvas";
        const kite::Vec2 offset = kite::PointFromString(frame.at("offset").asString());
        EXPECT_EQ(offset, kite::Vec2(kept.x + kept.w / 2.0f - placed.canvasW / 2.0f,
                                     placed.canvasH / 2.0f - kept.y - kept.h / 2.0f));
        sheet.frames[entry.first] = placed;
    }
    checkSheetInEngine(plist, sheet);
    // Frames never overlap and keep a texel's gap between them, so that
    // filtering at one's edge never reaches into another, except that two
    // frames with the same pixels may share one rectangle.
    std::vector<Rect> rects;
    for (const auto& f : sheet.frames) rects.push_back(f.second.rect);
    for (size_t i = 0; i < rects.size(); ++i) {
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const Rect& a = rects[i];
            const Rect& b = rects[j];
            const bool same = a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
            const bool apart =
                a.x + a.w < b.x || b.x + b.w < a.x || a.y + a.h < b.y || b.y + b.h < a.y;
            EXPECT_TRUE(same || apart) << "frames overlapping or touching in " << plist;
        }
    }
    return sheet;
}

std::map<std::string, SheetFrame> allFrames() {
    std::map<std::string, SheetFrame> frames;
    auto required = requirements();
    for (const std::string& plist : required["sheet"]) {
        for (const auto& f : checkSheet(plist).frames) {
            EXPECT_TRUE(frames.emplace(f.first, f.second).second) << f.first << " is in two sheets";
        }
    }
    return frames;
}

TEST(GeneratedAssets, EveryRequiredNameExists) {
    auto required = requirements();
    ASSERT_EQ(required["frame"].size(), 480u);
    const std::map<std::string, SheetFrame> frames = allFrames();
    for (const std::string& name : required["frame"]) EXPECT_TRUE(frames.count(name)) << "no frame " << name;
    for (const char* kind : {"sheet", "image", "font"}) {
        for (const std::string& name : required[kind]) EXPECT_TRUE(exists(kResources + name)) << name;
    }
    for (const std::string& name : required["sound"]) EXPECT_TRUE(exists(kResources + name + ".caf")) << name;
    for (const std::string& name : required["music"]) EXPECT_TRUE(exists(kResources + name + ".m4a")) << name;
}

// Frames that the game places on one point must share their canvas size.
TEST(GeneratedAssets, FramesThatLineUpShareTheirCanvas) {
    const std::map<std::string, SheetFrame> frames = allFrames();
    auto size = [&](const std::string& name) {
        auto it = frames.find(name);
        EXPECT_NE(it, frames.end()) << name;
        return it == frames.end() ? std::make_pair(0, 0) : std::make_pair(it->second.canvasW, it->second.canvasH);
    };
    const auto player = size("player_idle_legs_01.psd");
    for (const auto& f : frames) {
        const std::string& name = f.first;
        const std::pair<int, int> s{f.second.canvasW, f.second.canvasH};
        if (name.rfind("player_", 0) == 0 && name.find("_part") == std::string::npos) {
            EXPECT_EQ(s, player) << name << ": legs, body and hands share one canvas";
        }
        if (name.rfind("grenade_explosion", 0) == 0) {
            EXPECT_EQ(s, size("grenade_explosion01.png")) << name;
        }
    }
    for (int look = 1; look <= 3; ++look) {
        const std::string z = "zombie" + std::to_string(look) + "_";
        // Upper body and legs are both centred on the zombie's position.
        EXPECT_EQ(size(z + "walk_upper_01.psd").second, size(z + "walk_lower_01.psd").second);
        EXPECT_EQ(size(z + "walk_upper_01_eye.psd"), size(z + "walk_upper_01.psd"));
        EXPECT_EQ(size(z + "head_eye.psd"), size(z + "head.psd"));
        for (int i = 2; i <= 8; ++i) EXPECT_EQ(size(z + "falling_0" + std::to_string(i) + ".psd"), size(z + "falling_01.psd"));
        // Standing, the body spans the game's 210-unit hit zones.
        EXPECT_GE(size(z + "walk_upper_01.psd").second, 210);
    }
}

// No frame cuts its own art: a frame's outermost rows and columns are
// clear, so that what is drawn ends inside the canvas. Only the frames
// listed here are meant to run into their edges.
TEST(GeneratedAssets, NoFrameCutsItsArtAtItsEdges) {
    const std::set<std::string> meantToTouch = {};
    auto required = requirements();
    int checked = 0;
    for (const std::string& plist : required["sheet"]) {
        const Sheet sheet = checkSheet(plist);
        const Texels texels = readTexels(sheet.texture);
        ASSERT_TRUE(texels.ok());
        auto alpha = [&](int x, int y) { return texels.at(x, y, 3); };
        for (const auto& f : sheet.frames) {
            if (meantToTouch.count(f.first) != 0) continue;
            const Rect& r = f.second.rect;
            ++checked;
            // Which edges have a pixel that is not fully clear.
            std::string edges;
            int worst = 0;
            auto look = [&](const char* edge, int x0, int y0, int dx, int dy, int n) {
                int most = 0;
                for (int i = 0; i < n; ++i) most = std::max(most, static_cast<int>(alpha(x0 + i * dx, y0 + i * dy)));
                if (most > 0) edges += std::string(edges.empty() ? "" : ", ") + edge;
                worst = std::max(worst, most);
            };
            look("top", r.x, r.y, 1, 0, r.w);
            look("bottom", r.x, r.y + r.h - 1, 1, 0, r.w);
            look("left", r.x, r.y, 0, 1, r.h);
            look("right", r.x + r.w - 1, r.y, 0, 1, r.h);
            EXPECT_TRUE(edges.empty()) << f.first << " (" << r.w << " x " << r.h << ") is cut at its " << edges
                                       << " edge (alpha up to " << worst << ")";
        }
    }
    EXPECT_GE(checked, 480);
}

TEST(GeneratedAssets, ManifestListsWhatIsThere) {
    std::ifstream in(kResources + "asset_manifest.txt");
    ASSERT_TRUE(in.good());
    const std::map<std::string, SheetFrame> frames = allFrames();
    int files = 0, listedFrames = 0;
    std::set<std::string> listedFiles;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind, name;
        words >> kind >> name;
        if (kind == "file") {
            long bytes = -1;
            words >> bytes;
            EXPECT_EQ(static_cast<long>(readFile(kResources + name).size()), bytes) << name;
            listedFiles.insert(name);
            ++files;
        } else if (kind == "frame") {
            // The sheet, the rectangle in its texture, where that lies on the
            // canvas and the canvas size, as the sheet gives them.
            std::string plist;
            Rect r, kept;
            int canvasW = 0, canvasH = 0;
            words >> plist >> r.x >> r.y >> r.w >> r.h >> kept.x >> kept.y >> canvasW >> canvasH;
            ASSERT_FALSE(words.fail()) << line;
            ++listedFrames;
            auto it = frames.find(name);
            if (it == frames.end()) {
                ADD_FAILURE() << name << " is listed but in no sheet";
                continue;
            }
            const SheetFrame& f = it->second;
            EXPECT_EQ(plist, f.plist) << name;
            EXPECT_TRUE(r.x == f.rect.x && r.y == f.rect.y && r.w == f.rect.w && r.h == f.rect.h) << name;
            EXPECT_TRUE(kept.x == f.onCanvas.x && kept.y == f.onCanvas.y) << name;
            EXPECT_TRUE(canvasW == f.canvasW && canvasH == f.canvasH) << name;
        }
    }
    EXPECT_EQ(listedFrames, static_cast<int>(frames.size()));
    // Every file the game needs is listed.
    auto required = requirements();
    for (const char* kind : {"sheet", "image", "font"}) {
        for (const std::string& name : required[kind]) EXPECT_TRUE(listedFiles.count(name)) << name;
    }
    for (const std::string& name : required["sound"]) EXPECT_TRUE(listedFiles.count(name + ".caf")) << name;
    for (const std::string& name : required["music"]) EXPECT_TRUE(listedFiles.count(name + ".m4a")) << name;
    for (const std::string& plist : required["sheet"]) {
        EXPECT_TRUE(listedFiles.count(plist.substr(0, plist.rfind('.')) + ".pvr")) << plist << "'s texture";
    }
    EXPECT_GT(files, 80);
}

// What one wave draws between the background and the heads-up display's
// labels (every zombie look with its eyes, the player, blood, pellets,
// shells, grenades, blasts, pickups, molehills, the display's icons) is on
// one sheet, so that the lanes, which interleave all of them, draw from one
// texture; the title's buttons are on a sheet of their own that holds none
// of it and is far smaller, so that the title does not wait for the play
// sheet.
TEST(GeneratedAssets, WhatTheFieldDrawsIsOnOneSheetAndTheTitleOnASmallOne) {
    const std::map<std::string, SheetFrame> frames = allFrames();
    auto sheetOf = [&](const std::string& name) {
        auto it = frames.find(name);
        EXPECT_NE(it, frames.end()) << name;
        return it == frames.end() ? std::string() : it->second.plist;
    };
    const std::string play = sheetOf("zombie1_walk_upper_01.psd");
    const char* const fieldPrefixes[] = {"zombie", "player_", "fx_", "grenade", "item_", "hud_",
                                         "bullet.", "shotgun_shell.", "molehill."};
    int onField = 0;
    for (const auto& f : frames) {
        for (const char* prefix : fieldPrefixes) {
            if (f.first.rfind(prefix, 0) != 0) continue;
            ++onField;
            EXPECT_EQ(f.second.plist, play) << f.first;
        }
    }
    EXPECT_GE(onField, 440);
    for (int look = 1; look <= 3; ++look) {
        const std::string z = "zombie" + std::to_string(look) + "_";
        for (const std::string& name : {z + "walk_upper_01_eye.psd", z + "head_eye.psd", z + "walk_lower_01.psd",
                                        z + "death1_01.psd", z + "throw4_05.psd"}) {
            EXPECT_EQ(sheetOf(name), play) << name;
        }
    }
    const std::string title = sheetOf("ui_main_play.psd");
    EXPECT_NE(title, play);
    EXPECT_EQ(sheetOf("ui_main_options.psd"), title);
    const Pvr playTexture = checkPicture(play.substr(0, play.rfind('.')) + ".pvr");
    const Pvr titleTexture = checkPicture(title.substr(0, title.rfind('.')) + ".pvr");
    EXPECT_LT(static_cast<long>(titleTexture.width) * titleTexture.height * 8,
              static_cast<long>(playTexture.width) * playTexture.height);
}

// Every texel of a sheet outside its frames' rectangles is clear, so that
// the gap between frames filters as nothing.
TEST(GeneratedAssets, EveryTexelOutsideTheFramesIsClear) {
    auto required = requirements();
    for (const std::string& plist : required["sheet"]) {
        const Sheet sheet = checkSheet(plist);
        const Texels texels = readTexels(sheet.texture);
        ASSERT_TRUE(texels.ok());
        std::vector<bool> inFrame(static_cast<size_t>(sheet.width) * sheet.height, false);
        for (const auto& f : sheet.frames) {
            const Rect& r = f.second.rect;
            for (int y = r.y; y < r.y + r.h; ++y) {
                for (int x = r.x; x < r.x + r.w; ++x) inFrame[static_cast<size_t>(y) * sheet.width + x] = true;
            }
        }
        long stray = 0;
        for (int y = 0; y < sheet.height; ++y) {
            for (int x = 0; x < sheet.width; ++x) {
                if (inFrame[static_cast<size_t>(y) * sheet.width + x]) continue;
                for (int c = 0; c < 4; ++c) stray += texels.at(x, y, c) != 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(stray, 0) << plist << ": bytes set outside every frame";
    }
}

// A trimmed frame draws as its whole canvas would: a sprite of it, unflipped
// and flipped, shows the kept texels where they lie on the canvas (mirrored
// when flipped) and nothing elsewhere on the canvas.
TEST(GeneratedAssets, ATrimmedFrameDrawsWhereItsCanvasWouldHaveIt) {
    const std::map<std::string, SheetFrame> frames = allFrames();
    for (const char* name : {"zombie1_death7_01.psd", "player_idle_righthand_01.psd"}) {
        SCOPED_TRACE(name);
        auto found = frames.find(name);
        ASSERT_NE(found, frames.end());
        const SheetFrame& f = found->second;
        ASSERT_TRUE(f.onCanvas.w < f.canvasW || f.onCanvas.h < f.canvasH) << "the frame is meant to be trimmed";
        const std::string plist = f.plist;
        const Texels texels = readTexels(plist.substr(0, plist.rfind('.')) + ".pvr");
        ASSERT_TRUE(texels.ok());
        // The premultiplied colour of canvas pixel (u, v), v from the top:
        // over black, what the frame draws there.
        auto expected = [&](int u, int v) {
            const Rect& k = f.onCanvas;
            if (u < k.x || v < k.y || u >= k.x + k.w || v >= k.y + k.h) return kitetest::kBlack;
            const int x = f.rect.x + u - k.x, y = f.rect.y + v - k.y;
            return kitetest::RGB{texels.at(x, y, 0), texels.at(x, y, 1), texels.at(x, y, 2)};
        };

        kitetest::HeadlessOptions options;
        options.pixelWidth = 2 * f.canvasW + 30;
        options.pixelHeight = f.canvasH + 20;
        options.pointScale = 1.0f;
        kitetest::HeadlessApp app(options);
        ASSERT_TRUE(app.ok()) << app.error();
        kite::FileUtils::getInstance()->setSearchPaths({kResources});
        kite::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
        // A flat projection: the canvas's texels land on pixel centres.
        app.director()->setProjection(kite::Director::Projection::_2D);
        kite::Scene* scene = app.runEmptyScene();
        ASSERT_NE(scene, nullptr);
        const int left[2] = {10, 20 + f.canvasW};
        for (int flipped = 0; flipped < 2; ++flipped) {
            kite::Sprite* sprite = kite::Sprite::createWithSpriteFrameName(name);
            ASSERT_NE(sprite, nullptr);
            sprite->setAnchorPoint(kite::Vec2::ZERO);
            sprite->setPosition(kite::Vec2(static_cast<float>(left[flipped]), 10.0f));
            sprite->setFlippedX(flipped == 1);
            scene->addChild(sprite);
        }
        const std::vector<uint8_t> frame = app.tickAndCapture();
        ASSERT_EQ(frame.size(), static_cast<size_t>(options.pixelWidth) * options.pixelHeight * 4);
        int wrong = 0, shown = 0;
        for (int flipped = 0; flipped < 2; ++flipped) {
            for (int v = 0; v < f.canvasH; ++v) {
                for (int u = 0; u < f.canvasW; ++u) {
                    const kitetest::RGB want = expected(flipped ? f.canvasW - 1 - u : u, v);
                    const kitetest::RGB got = kitetest::rgbAt(frame, options.pixelWidth, options.pixelHeight,
                                                              left[flipped] + u, 10 + f.canvasH - 1 - v);
                    shown += want.r + want.g + want.b > 0 ? 1 : 0;
                    if (!kitetest::rgbNear(got, want, 2) && ++wrong <= 5) {
                        ADD_FAILURE() << (flipped ? "flipped" : "unflipped") << " canvas pixel (" << u << ", " << v
                                      << "): " << kitetest::rgbNear(got, want, 2).message();
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(shown, 200) << "the frame shows something";
    }
}

// ---- Pictures ------------------------------------------------------------

// The picture as the game gets it: through the texture cache, at the size
// its header gives.
void checkPictureInEngine(const std::string& name, const Pvr& pvr) {
    SCOPED_TRACE(name);
    kitetest::HeadlessOptions options;
    options.pixelWidth = 64;
    options.pixelHeight = 64;
    options.pointScale = 1.0f;
    kitetest::HeadlessApp app(options);
    ASSERT_TRUE(app.ok()) << app.error();
    kite::FileUtils::getInstance()->setSearchPaths({kResources});
    kite::Texture2D* texture = kite::Director::getInstance()->getTextureCache()->addImage(name);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), pvr.width);
    EXPECT_EQ(texture->getPixelsHigh(), pvr.height);
}

TEST(GeneratedAssets, FullScreenPicturesAreUncompressedPvr) {
    auto required = requirements();
    for (const std::string& name : required["image"]) {
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".pvr") != 0) continue;
        const Pvr pvr = checkPicture(name);
        checkPictureInEngine(name, pvr);
        if (name.rfind("ad_", 0) == 0) {
            EXPECT_GE(pvr.width, 400) << name;
        } else {
            EXPECT_GE(pvr.width, 1366) << name;
            EXPECT_GE(pvr.height, 768) << name;
        }
    }
}

TEST(GeneratedAssets, PlainImagesDecode) {
    kitetest::PngImage white;
    ASSERT_TRUE(kitetest::readPng(kResources + "empty_texture.png", &white));
    for (size_t i = 0; i < white.rgba.size(); ++i) ASSERT_EQ(white.rgba[i], 255) << "empty_texture.png is opaque white";
    for (const char* name : {"ad_close.png", "qbkad_playnow.png"}) {
        kitetest::PngImage png;
        EXPECT_TRUE(kitetest::readPng(kResources + name, &png)) << name;
        EXPECT_GT(png.width, 32) << name;
    }
    for (int stage = 1; stage <= 3; ++stage) {
        const std::string path = kResources + "share_stage" + std::to_string(stage) + ".jpg";
        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr) << path;
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, file);
        ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK) << path;
        jpeg_start_decompress(&info);
        std::vector<unsigned char> row(info.output_width * info.output_components);
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[1] = {row.data()};
            jpeg_read_scanlines(&info, rows, 1);
        }
        EXPECT_GE(info.output_width, 800u);
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        std::fclose(file);
    }
}

// ---- Bitmap fonts --------------------------------------------------------

struct Font {
    int lineHeight = 0;
    std::string page;
    std::set<unsigned> characters;
};

void appendUtf8(unsigned c, std::string* out) {
    if (c < 0x80) {
        *out += static_cast<char>(c);
    } else if (c < 0x800) {
        *out += static_cast<char>(0xC0 | (c >> 6));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out += static_cast<char>(0xE0 | (c >> 12));
        *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The engine's own loader: the descriptor parses through the bitmap-font
// parser into the same characters and line height, and a label in an
// off-screen engine draws a text of the font's letters with none missing.
void checkFontInEngine(const std::string& name, const Font& font) {
    kitetest::HeadlessOptions options;
    options.pixelWidth = 64;
    options.pixelHeight = 64;
    options.pointScale = 1.0f;
    kitetest::HeadlessApp app(options);
    ASSERT_TRUE(app.ok()) << app.error();
    kite::FileUtils::getInstance()->setSearchPaths({kResources});

    kite::BMFontConfiguration* config = kite::BMFontConfiguration::create(name);
    ASSERT_NE(config, nullptr);
    ASSERT_NE(config->getCharacterSet(), nullptr);
    const std::set<unsigned> parsed(config->getCharacterSet()->begin(), config->getCharacterSet()->end());
    EXPECT_EQ(parsed, font.characters);
    EXPECT_EQ(config->getCommonHeight(), font.lineHeight);
    const std::string atlas = config->getAtlasName();
    EXPECT_GE(atlas.size(), font.page.size());
    EXPECT_EQ(atlas.substr(atlas.size() - std::min(atlas.size(), font.page.size())), font.page);

    // Up to 40 letters other than the space, from across the font.
    std::vector<unsigned> letters(font.characters.begin(), font.characters.end());
    letters.erase(std::remove(letters.begin(), letters.end(), 32u), letters.end());
    std::string text;
    const size_t step = std::max<size_t>(1, letters.size() / 40);
    for (size_t i = 0; i < letters.size(); i += step) appendUtf8(letters[i], &text);

    kitetest::LogCapture logs;
    kite::Label* label = kite::Label::createWithBMFont(name, text);
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->getFontAtlas(), nullptr);
    EXPECT_GT(label->getContentSize().width, 0.0f);
    EXPECT_FALSE(logs.contains("can't find letter")) << "letters of the font are missing from its atlas";
    kite::Sprite* first = label->getLetter(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->getTexture(), nullptr);
    EXPECT_GT(first->getTexture()->getPixelsWide(), 0);
}

std::string valueOf(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "";
    const size_t start = at + key.size() + 2;
    return line.substr(start, line.find(' ', start) - start);
}

// The text descriptor form with one page whose image has the stated size
// and holds every glyph rectangle.
Font checkFont(const std::string& name) {
    SCOPED_TRACE(name);
    Font font;
    std::istringstream in(readFile(kResources + name));
    int pageW = 0, pageH = 0, declared = -1, pages = 0;
    kitetest::PngImage page;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("common ", 0) == 0) {
            font.lineHeight = std::atoi(valueOf(line, "lineHeight").c_str());
            pageW = std::atoi(valueOf(line, "scaleW").c_str());
            pageH = std::atoi(valueOf(line, "scaleH").c_str());
        } else if (line.rfind("page ", 0) == 0) {
            ++pages;
            const size_t q = line.find('"');
            const std::string file = line.substr(q + 1, line.find('"', q + 1) - q - 1);
            font.page = file;
            EXPECT_TRUE(kitetest::readPng(kResources + file, &page)) << file;
            EXPECT_EQ(page.width, pageW);
            EXPECT_EQ(page.height, pageH);
        } else if (line.rfind("chars ", 0) == 0) {
            declared = std::atoi(valueOf(line, "count").c_str());
        } else if (line.rfind("char ", 0) == 0) {
            const unsigned id = static_cast<unsigned>(std::atol(valueOf(line, "id").c_str()));
            const int x = std::atoi(valueOf(line, "x").c_str()), y = std::atoi(valueOf(line, "y").c_str());
            const int w = std::atoi(valueOf(line, "width").c_str()), h = std::atoi(valueOf(line, "height").c_str());
            EXPECT_LE(x + w, pageW) << id;
            EXPECT_LE(y + h, pageH) << id;
            EXPECT_GT(std::atoi(valueOf(line, "xadvance").c_str()), 0) << id;
            EXPECT_LT(id, 0x10000u) << "ids are UTF-16 code units";
            font.characters.insert(id);
        }
    }
    EXPECT_EQ(pages, 1);
    EXPECT_GT(font.lineHeight, 20);
    EXPECT_EQ(declared, static_cast<int>(font.characters.size()));
    for (unsigned c = 32; c <= 126; ++c) EXPECT_TRUE(font.characters.count(c)) << "ASCII " << c;
    checkFontInEngine(name, font);
    return font;
}

TEST(GeneratedAssets, FontsCoverTheirScripts) {
    struct Case {
        const char* name;
        unsigned from, to; // a block the font must draw from
        size_t least;      // characters of that block, at least
    };
    const Case cases[] = {
        {"font.fnt", 0, 0, 0},
        {"font_ru.fnt", 0x0410, 0x044F, 64},
        {"font_cn.fnt", 0x4E00, 0x9FFF, 150},
        {"font_jp.fnt", 0x30A0, 0x30FF, 40},
        {"font_kr.fnt", 0xAC00, 0xD7A3, 150},
    };
    for (const Case& c : cases) {
        const Font font = checkFont(c.name);
        size_t inBlock = 0;
        for (unsigned ch : font.characters) inBlock += ch >= c.from && ch <= c.to;
        if (c.least == 0) {
            EXPECT_EQ(font.characters.size(), 95u) << "printable ASCII only";
        }
        EXPECT_GE(inBlock, c.least) << c.name;
    }
}

// ---- Sounds and music ----------------------------------------------------

struct Sound {
    std::string container;
    AVCodecID codec = AV_CODEC_ID_NONE;
    double seconds = 0;
    double rms = 0;
};

// Opened and decoded with FFmpeg, as the device layer's decoder reads it.
Sound checkSound(const std::string& path) {
    SCOPED_TRACE(path);
    Sound sound;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        ADD_FAILURE() << "cannot open";
        return sound;
    }
    EXPECT_GE(avformat_find_stream_info(format, nullptr), 0);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    EXPECT_GE(index, 0);
    if (index >= 0) {
        sound.container = format->iformat->name;
        const AVCodecParameters* params = format->streams[index]->codecpar;
        sound.codec = params->codec_id;
        const AVCodec* codec = avcodec_find_decoder(params->codec_id);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, params);
        EXPECT_EQ(avcodec_open2(decoder, codec, nullptr), 0);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        double sum = 0;
        long count = 0;
        auto take = [&] {
            while (avcodec_receive_frame(decoder, frame) == 0) {
                for (int ch = 0; ch < decoder->ch_layout.nb_channels; ++ch) {
                    for (int i = 0; i < frame->nb_samples; ++i) {
                        double v = 0;
                        if (frame->format == AV_SAMPLE_FMT_S16) {
                            v = reinterpret_cast<int16_t*>(frame->data[0])[i * decoder->ch_layout.nb_channels + ch] / 32768.0;
                        } else if (frame->format == AV_SAMPLE_FMT_FLTP) {
                            v = reinterpret_cast<float*>(frame->data[ch])[i];
                        }
                        sum += v * v;
                        ++count;
                    }
                }
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(decoder, packet) == 0) take();
            av_packet_unref(packet);
        }
        avcodec_send_packet(decoder, nullptr);
        take();
        if (count > 0) {
            sound.rms = std::sqrt(sum / count);
            sound.seconds = static_cast<double>(count) / decoder->ch_layout.nb_channels / decoder->sample_rate;
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
    }
    avformat_close_input(&format);
    return sound;
}

TEST(GeneratedAssets, SoundEffectsAreShortPcmCaf) {
    auto required = requirements();
    for (const std::string& name : required["sound"]) {
        const Sound s = checkSound(kResources + name + ".caf");
        EXPECT_EQ(s.container, "caf") << name;
        EXPECT_EQ(s.codec, AV_CODEC_ID_PCM_S16LE) << name;
        EXPECT_GT(s.seconds, 0.04) << name;
        EXPECT_LT(s.seconds, 3.0) << name;
        EXPECT_GT(s.rms, 0.01) << name << " is silent";
        // The engine's own effect reader gives the same length.
        kite::KSDecodedSound pcm;
        ASSERT_TRUE(kite::KSDecodeSoundFile(kResources + name + ".caf", pcm)) << name;
        ASSERT_GT(pcm.frequency, 0) << name;
        const int bytesPerFrame = pcm.format == AL_FORMAT_STEREO16 ? 4
                                  : pcm.format == AL_FORMAT_MONO16 ? 2
                                  : pcm.format == AL_FORMAT_STEREO8 ? 2
                                                                   : 1;
        const double seconds = static_cast<double>(pcm.data.size()) / bytesPerFrame / pcm.frequency;
        EXPECT_NEAR(seconds, s.seconds, 0.01) << name;
    }
}

TEST(GeneratedAssets, MusicIsAacInM4a) {
    auto required = requirements();
    for (const std::string& name : required["music"]) {
        const Sound s = checkSound(kResources + name + ".m4a");
        EXPECT_NE(s.container.find("m4a"), std::string::npos) << name << ": " << s.container;
        EXPECT_EQ(s.codec, AV_CODEC_ID_AAC) << name;
        EXPECT_GT(s.seconds, 5.0) << name;
        EXPECT_LT(s.seconds, 40.0) << name;
        EXPECT_GT(s.rms, 0.02) << name << " is silent";
    }
}

// ---- Repeatability -------------------------------------------------------

// A sheet's PVR texture gives the engine exactly the pixels the same sheet
// as a straight-alpha PNG (the generator's preview) gives it after the
// engine's own premultiplication: the faster form changes nothing drawn.
TEST(GeneratedAssets, SheetTexturesHoldThePixelsTheirPngGives) {
    kitetest::TempDir dir;
    const std::string previews = dir.path() + "previews";
    auto required = requirements();
    std::vector<std::string> textures;
    for (const std::string& plist : required["sheet"]) {
        const kite::ValueMap root = parsePlist(kResources + plist);
        textures.push_back(root.at("metadata").asValueMap().at("textureFileName").asString());
    }
    ASSERT_EQ(textures.size(), 2u);
    const std::string command = assetgenCommand(dir.path(), textures, " --previews='" + previews + "'");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const std::string& texture : textures) {
        SCOPED_TRACE(texture);
        EXPECT_TRUE(readFile(dir.path() + texture) == readFile(kResources + texture)) << "differs between runs";
        kite::Image* fromPvr = new kite::Image();
        kite::Image* fromPng = new kite::Image();
        const std::string png = previews + "/" + texture.substr(0, texture.rfind('.')) + ".png";
        EXPECT_TRUE(fromPvr->initWithImageFileThreadSafe(kResources + texture));
        EXPECT_TRUE(fromPng->initWithImageFileThreadSafe(png));
        EXPECT_EQ(fromPvr->getKind(), kite::Image::Format::PVR);
        EXPECT_EQ(fromPng->getKind(), kite::Image::Format::PNG);
        EXPECT_EQ(fromPvr->getWidth(), fromPng->getWidth());
        EXPECT_EQ(fromPvr->getHeight(), fromPng->getHeight());
        EXPECT_EQ(fromPvr->getPixelFormat(), fromPng->getPixelFormat());
        EXPECT_TRUE(fromPvr->hasPremultipliedAlpha());
        EXPECT_TRUE(fromPng->hasPremultipliedAlpha());
        ASSERT_EQ(fromPvr->getPixelBytes(), fromPng->getPixelBytes());
        const unsigned char* a = fromPvr->getPixels();
        const unsigned char* b = fromPng->getPixels();
        int64_t differing = 0;
        int64_t first = -1;
        for (int64_t i = 0; i < fromPvr->getPixelBytes(); ++i) {
            if (a[i] == b[i]) continue;
            if (first < 0) first = i;
            ++differing;
        }
        EXPECT_EQ(differing, 0) << "first at byte " << first;
        fromPvr->release();
        fromPng->release();
    }
}

// A second run of the generator gives the same bytes for one file of each
// kind.
TEST(GeneratedAssets, SecondRunGivesTheSameBytes) {
    kitetest::TempDir dir;
    const std::vector<std::string> names = {"misc.plist", "misc.pvr", "game_sprites.plist", "game_sprites.pvr",
                                            "font_ru.fnt", "font_ru.png",
                                            "playscreen2.pvr", "share_stage1.jpg", "zombie03.caf", "music_game3.m4a"};
    const std::string command = assetgenCommand(dir.path(), names);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const std::string& n : names) {
        const std::string again = readFile(dir.path() + n);
        EXPECT_FALSE(again.empty()) << n;
        EXPECT_TRUE(again == readFile(kResources + n)) << n << " differs between runs";
    }
}

// A run writes each file anew and renames it over the old one, never into
// the old file: a program that mapped the old file (the engine maps sheet
// textures and uploads them on a later frame) keeps reading what it mapped,
// where a rewrite in place would change its pages or cut them off (SIGBUS).
// One file of each writer (plain bytes, PNG, JPEG, FFmpeg), and nothing of
// the writing is left behind.
TEST(GeneratedAssets, ARunReplacesOldFilesAndLeavesTheirMappingsAlone) {
    kitetest::TempDir dir;
    const std::vector<std::string> names = {"misc.pvr", "misc.plist", "font_ru.png", "share_stage1.jpg",
                                            "zombie03.caf"};
    struct Old {
        std::string bytes;
        ino_t inode = 0;
        void* mapping = nullptr;
    };
    std::map<std::string, Old> old;
    for (const std::string& n : names) {
        Old& o = old[n];
        o.bytes = "old contents of " + n;
        dir.write(n, o.bytes);
        const int fd = ::open((dir.path() + n).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << n;
        struct stat st;
        ASSERT_EQ(::fstat(fd, &st), 0);
        o.inode = st.st_ino;
        o.mapping = ::mmap(nullptr, o.bytes.size(), PROT_READ, MAP_SHARED, fd, 0);
        ::close(fd);
        ASSERT_NE(o.mapping, MAP_FAILED) << n;
    }
    const std::string command = assetgenCommand(dir.path(), names);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        const Old& o = old.at(n);
        EXPECT_EQ(std::string(static_cast<const char*>(o.mapping), o.bytes.size()), o.bytes);
        struct stat st;
        ASSERT_EQ(::stat((dir.path() + n).c_str(), &st), 0);
        EXPECT_NE(st.st_ino, o.inode) << "written into the old file";
        EXPECT_TRUE(readFile(dir.path() + n) == readFile(kResources + n)) << "not the generated file";
        ::munmap(o.mapping, o.bytes.size());
    }
    // The font's descriptor, written with its page, and nothing else.
    EXPECT_EQ(dir.list(""), (std::vector<std::string>{"font_ru.fnt", "font_ru.png", "misc.plist", "misc.pvr",
                                                      "share_stage1.jpg", "zombie03.caf"}));
}

// Each file is written under a temporary name "<name>.tmp-<pid>-<n>" and
// renamed into place; a run that was killed leaves those behind. A later
// run removes the ones whose process is gone, in the output folder and in
// the previews folder, and only those: a live process's files may still be
// being written (this test's own process stands for a live run), and names
// of another form are not the generator's.
TEST(GeneratedAssets, ARunRemovesWhatStoppedRunsLeftBehind) {
    kitetest::TempDir dir;
    // An id no process has any more: a child that has exited and been reaped.
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    const std::string deadId = std::to_string(dead);
    const std::string liveId = std::to_string(::getpid());

    const std::vector<std::string> gone = {"misc.pvr.tmp-" + deadId + "-0", "music_game3.m4a.tmp-" + deadId + "-17",
                                           "previews/playscreen2.png.tmp-" + deadId + "-4"};
    const std::vector<std::string> kept = {"misc.pvr.tmp-" + liveId + "-0", "previews/misc.png.tmp-" + liveId + "-2",
                                           "misc.pvr.tmp-" + deadId, "notes.tmp-x" + deadId + "-1",
                                           "notes.txt"};
    for (const std::string& name : gone) dir.write(name, "unfinished");
    for (const std::string& name : kept) dir.write(name, "kept");
    const std::string command =
        assetgenCommand(dir.path(), {"zombie03.caf"}, " --previews='" + dir.path() + "previews'");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const std::string& name : gone) EXPECT_FALSE(dir.exists(name)) << name;
    for (const std::string& name : kept) EXPECT_EQ(dir.read(name), "kept") << name;
    EXPECT_TRUE(dir.exists("zombie03.caf"));
}

// ---- The generator's command line ----------------------------------------

// What a run of a program printed and its exit status (-1: it did not exit).
struct ProgramRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs `command` (a shell command line) with its output and errors kept.
ProgramRun runCommand(const std::string& command) {
    kitetest::TempDir logs;
    const std::string out = logs.path() + "out.txt";
    const std::string err = logs.path() + "err.txt";
    const int status = std::system((command + " >'" + out + "' 2>'" + err + "'").c_str());
    ProgramRun run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(out);
    run.err = readFile(err);
    return run;
}

// Runs the generator with `arguments` (shell words).
ProgramRun runAssetgen(const std::string& arguments) {
    return runCommand(std::string("ASAN_OPTIONS=detect_leaks=0 '") + KITE_ASSETGEN_PROGRAM + "' " + arguments);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every option the generator takes, as its list names them.
const std::vector<std::string> kAssetgenOptions = {
    "--output=DIR",    "--shipped=DIR",       "--latin-font=FILE",     "--cjk-font=FILE", "--jobs=N",
    "--only=NAME,...", "--contact-sheet=FILE", "--contact-filter=TEXT", "--previews=DIR",  "--help, -h"};

// --help and -h print the usage and every option on a line of its own, on
// standard output, exit 0 and write nothing, whatever else the line holds.
TEST(AssetGeneratorCommandLine, HelpListsEveryOptionAndWritesNothing) {
    kitetest::TempDir dir;
    for (const std::string& arguments :
         {std::string("--help"), std::string("-h"), "--output='" + dir.path() + "out' --frobnicate --help",
          "--jobs=two -h --output='" + dir.path() + "out'"}) {
        SCOPED_TRACE(arguments);
        const ProgramRun run = runAssetgen(arguments);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.rfind("Usage: ", 0), 0u) << run.out;
        EXPECT_TRUE(contains(kitetest::linesOf(run.out).at(0), "--output=DIR"))
            << "the usage line names the needed option";
        kitetest::expectEachOptionOnALineOfItsOwn(run.out, kAssetgenOptions);
        EXPECT_TRUE(contains(run.out, KITE_SHIPPED_RESOURCE_DIR)) << "the shipped folder's default is named";
        EXPECT_FALSE(dir.exists("out"));
    }
}

// Each option the list shows is one the generator knows: given an empty
// value, it is refused for its value or for what else is missing, never as
// an unknown argument.
TEST(AssetGeneratorCommandLine, EveryListedOptionIsOneItTakes) {
    const ProgramRun help = runAssetgen("--help");
    ASSERT_EQ(help.code, 0);
    int checked = 0;
    for (const std::string& line : kitetest::optionLines(help.out)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue; // --help, -h: shown above
        const std::string option = line.substr(2, equals - 1);
        SCOPED_TRACE(option);
        const ProgramRun run = runAssetgen(option);
        EXPECT_EQ(run.code, 1);
        EXPECT_FALSE(contains(run.err, "unknown argument")) << run.err;
        EXPECT_TRUE(contains(run.err, "(see --help")) << run.err;
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(kAssetgenOptions.size()) - 1);
}

// A command line the generator cannot use is refused with exit status 1,
// one line on standard error that names the fault (and where to look), and
// nothing written: no output folder is made.
TEST(AssetGeneratorCommandLine, RefusesWhatItCannotUseBeforeWritingAnything) {
    kitetest::TempDir dir;
    const std::string out = " --output='" + dir.path() + "out'";
    const struct {
        std::string arguments;
        std::string says;
    } cases[] = {
        {"--frobnicate" + out, "unknown argument \"--frobnicate\" (see --help for the options)"},
        {"--output" + out, "unknown argument \"--output\""},
        {"-x" + out, "unknown argument \"-x\""},
        {"--jobs=two" + out, "bad value \"two\" for --jobs (see --help)"},
        {"--jobs=0" + out, "bad value \"0\" for --jobs"},
        {"--jobs=-3" + out, "bad value \"-3\" for --jobs"},
        {"--jobs=4x" + out, "bad value \"4x\" for --jobs"},
        {"--only=," + out, "bad value \",\" for --only"},
        {"--previews=" + out, "bad value \"\" for --previews"},
        {"--only=misc.plist", "--output=DIR names the folder to write into (see --help)"},
        {"--shipped='" + dir.path() + "none'" + out, "cannot read the folder of shipped files " + dir.path() + "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun run = runAssetgen(c.arguments);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(contains(run.err, c.says)) << run.err;
        EXPECT_EQ(kitetest::linesOf(run.err).size(), 1u) << run.err;
        EXPECT_FALSE(dir.exists("out"));
    }
}

// --only takes the names of files a run writes, a sheet by its .plist or
// .pvr: any other name (a misspelt one, a sheet's name without its
// extension, the manifest, which --only does not write) refuses the run
// with one line naming it and where the names are listed, and nothing is
// written, not even the files of the list it does write. A name it writes
// gives just that file.
TEST(AssetGeneratorCommandLine, OnlyTakesNothingButTheNamesOfFilesItWrites) {
    const struct {
        std::string only;
        std::string says;
    } refused[] = {
        {"nosuch.png", "--only names no file it writes: \"nosuch.png\" ("},
        {"misc", "--only names no file it writes: \"misc\" ("},
        {"asset_manifest.txt", "--only names no file it writes: \"asset_manifest.txt\" ("},
        {"misc.plist,nosuch.png,zombie03.caf,misc", "--only names no file it writes: \"misc\", \"nosuch.png\" ("},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.only);
        kitetest::TempDir dir;
        const ProgramRun run = runAssetgen("--jobs=2 --output='" + dir.path() + "out' --only=" + c.only);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(contains(run.err, c.says)) << run.err;
        EXPECT_TRUE(contains(run.err, "asset_manifest.txt names them")) << "where the names are: " << run.err;
        EXPECT_EQ(kitetest::linesOf(run.err).size(), 1u) << run.err;
        EXPECT_FALSE(dir.exists("out"));
    }
    kitetest::TempDir dir;
    const ProgramRun run = runAssetgen("--jobs=2 --output='" + dir.path() + "out' --only=zombie03.caf");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.list("out"), std::vector<std::string>{"zombie03.caf"});
}

// The folder of shipped files holds files only, none of a name the
// generator writes itself: two writers of one file would leave either's
// bytes. Such a folder fails the run before anything is written.
TEST(AssetGeneratorCommandLine, RefusesAShippedFolderItCannotCopyWhole) {
    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"misc.plist", "has the name of a generated file"},
        {"zombie03.caf", "has the name of a generated file"},
        {"asset_manifest.txt", "has the name of a generated file"},
        {"fonts/title.ttf", "is not a readable file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kitetest::TempDir dir;
        dir.write(std::string("shipped/") + c.name, "shipped bytes");
        dir.write("shipped/AdNetworks.plist", "<plist/>");
        const ProgramRun run =
            runAssetgen("--jobs=2 --shipped='" + dir.path() + "shipped' --output='" + dir.path() + "out'");
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(contains(run.err, c.says)) << run.err;
        EXPECT_FALSE(dir.exists("out"));
    }
}

// Shipped files are copied byte for byte, whatever they hold (a NUL, no
// final newline), a link by the file it leads to, and names starting with
// a dot are left out (--only refuses one as a file it does not write);
// --only picks shipped files by name as it does generated ones.
TEST(AssetGeneratorCommandLine, CopiesTheShippedFilesAsTheyAre) {
    kitetest::TempDir dir;
    const std::string binary = std::string("\x00\x01plist\xff\r\n", 10) + "end";
    dir.write("shipped/Settings.plist", binary);
    dir.write("shipped/Linked.target", "led to");
    const std::string target = dir.path() + "shipped/Linked.target";
    ASSERT_EQ(::symlink(target.c_str(), (dir.path() + "shipped/Linked.plist").c_str()), 0);
    dir.write("shipped/.hidden", "not shipped");
    const ProgramRun run = runAssetgen("--jobs=2 --shipped='" + dir.path() + "shipped' --output='" + dir.path() +
                                       "out' --only=Settings.plist,Linked.plist,zombie03.caf");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(dir.list("out"), (std::vector<std::string>{"Linked.plist", "Settings.plist", "zombie03.caf"}));
    EXPECT_EQ(dir.read("out/Settings.plist"), binary);
    EXPECT_EQ(dir.read("out/Linked.plist"), "led to");
    struct stat info;
    ASSERT_EQ(::lstat((dir.path() + "out/Linked.plist").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << "a copy, not a link";
    const ProgramRun hidden = runAssetgen("--jobs=2 --shipped='" + dir.path() + "shipped' --output='" +
                                          dir.path() + "out' --only=.hidden");
    EXPECT_EQ(hidden.code, 1);
    EXPECT_TRUE(contains(hidden.err, "--only names no file it writes: \".hidden\"")) << hidden.err;
    EXPECT_FALSE(dir.exists("out/.hidden"));
}

// ---- A folder written by hand ---------------------------------------------

// One whole run of the generator, as docs/resources.md has people regenerate into
// another folder: no option but --output (and the jobs), once for the group.
class HandWrittenFolder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new kitetest::TempDir();
        run = new ProgramRun(runAssetgen("--jobs=2 --output='" + folder->path() + "Resources'"));
    }
    static void TearDownTestSuite() {
        delete run;
        delete folder;
        run = nullptr;
        folder = nullptr;
    }
    void SetUp() override { ASSERT_EQ(run->code, 0) << run->err; }
    static std::string resources() { return folder->path() + "Resources/"; }

    static kitetest::TempDir* folder;
    static ProgramRun* run;
};
kitetest::TempDir* HandWrittenFolder::folder = nullptr;
ProgramRun* HandWrittenFolder::run = nullptr;

// It holds every file of the build's resource folder, the files the game
// ships as they are (its advertising settings) among them, with the same
// bytes, and nothing else; its manifest lists the shipped files too.
TEST_F(HandWrittenFolder, HoldsEveryFileOfTheBuildsResources) {
    const std::vector<std::string> built = kitetest::listFolder(kResources);
    const std::vector<std::string> written = kitetest::listFolder(resources());
    EXPECT_GT(built.size(), 80u);
    for (const std::string& name : built) {
        if (std::find(written.begin(), written.end(), name) == written.end()) {
            ADD_FAILURE() << "the build's Resources/ holds " << name
                          << ", which a run of the generator does not write (left by an older build, or put there "
                             "some other way)";
        } else {
            EXPECT_TRUE(readFile(resources() + name) == readFile(kResources + name)) << name << " differs";
        }
    }
    for (const std::string& name : written) {
        EXPECT_TRUE(std::find(built.begin(), built.end(), name) != built.end()) << name << " is not in the build's";
    }
    const std::vector<std::string> shipped = kitetest::listFolder(KITE_SHIPPED_RESOURCE_DIR);
    EXPECT_NE(std::find(shipped.begin(), shipped.end(), "AdNetworks.plist"), shipped.end());
    const std::string manifest = readFile(resources() + "asset_manifest.txt");
    for (const std::string& name : shipped) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(readFile(resources() + name) == readFile(std::string(KITE_SHIPPED_RESOURCE_DIR) + "/" + name));
        const std::string line =
            "\nfile " + name + " " + std::to_string(readFile(resources() + name).size()) + "\n";
        EXPECT_TRUE(contains(manifest, line)) << "not in the manifest";
    }
}

// The game started on it reads every file it looks for there: no line of
// a missing file (the advertising settings, a sound, a picture).
TEST_F(HandWrittenFolder, TheGameStartsFromItWithoutAMissingFile) {
#ifndef KITE_GAME_PROGRAM
    GTEST_SKIP() << "the game is not built in this configuration";
#else
    // The null sound output loads every effect at the start, as a sound card does.
    const ProgramRun game = runCommand(std::string("ALSOFT_DRIVERS=null '") + KITE_GAME_PROGRAM +
                                       "' --offscreen --frames=60 --data='" + folder->path() + "data' --resources='" +
                                       resources() + "'");
    ASSERT_EQ(game.code, 0) << game.out << game.err;
    for (const std::string& line : kitetest::linesOf(game.out + game.err)) {
        EXPECT_FALSE(contains(line, "not found") || contains(line, "cannot find \"") ||
                     contains(line, "No such file"))
            << line;
    }
#endif
}

} // namespace

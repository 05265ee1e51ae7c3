// kite_assetgen: draws, writes and encodes every resource the game loads
// into one folder, the bundle the device layer reads resources from.
//
//   kite_assetgen --output=DIR [--shipped=DIR] [--latin-font=FILE]
//                 [--cjk-font=FILE] [--jobs=N] [--only=NAME,...]
//                 [--contact-sheet=FILE [--contact-filter=TEXT]]
//                 [--previews=DIR]
//   kite_assetgen --help
//
// Writes the sprite sheets (property list and PVR texture each), the
// full-screen pictures (PVR), the other images (PNG, JPEG), the bitmap fonts
// (.fnt and PNG page), the sound effects (CAF) and the music (M4A), copies
// the files the game ships as they are (game/resources/, or --shipped), then
// writes "asset_manifest.txt" listing every file and every sprite frame.
// --only writes just the named files (a sheet by its .plist or .pvr name)
// and no manifest; a name it does not write refuses the run. --contact-sheet
// also writes one PNG with every frame and its name (only those whose name
// contains --contact-filter); --previews writes the full-screen pictures
// and the sheets' textures as PNG files too.
// The same sources always give the same bytes. Before writing, it removes
// the unfinished files that killed runs left in its folders. Exit status 0
// when everything was written or --help was asked for, 1 otherwise (a
// command line it cannot use included).
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "BitmapFonts.h"
#include "ContactSheet.h"
#include "Draw.h"
#include "FileReplacement.h"
#include "Frames.h"
#include "ImageFiles.h"
#include "Outputs.h"
#include "Parallel.h"
#include "ShippedFiles.h"
#include "SpriteSheets.h"

#ifndef ASSETGEN_LATIN_FONT
#define ASSETGEN_LATIN_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif
#ifndef ASSETGEN_CJK_FONT
#define ASSETGEN_CJK_FONT "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
#endif
// The checkout's game/resources/, which the build names; a generator built
// without it has no default and needs --shipped.
#ifndef ASSETGEN_SHIPPED_DIR
#define ASSETGEN_SHIPPED_DIR ""
#endif

using namespace assetgen;

namespace {

// The longest side a sheet may have. The engine refuses a texture larger
// than the GPU's GL_MAX_TEXTURE_SIZE; 4096 is what the game's target
// devices all take (Mesa's llvmpipe takes 16384).
constexpr int kMaxSheetSize = 4096;

struct Settings {
    std::string output;
    std::string shipped = ASSETGEN_SHIPPED_DIR;
    std::string latinFont = ASSETGEN_LATIN_FONT;
    std::string cjkFont = ASSETGEN_CJK_FONT;
    unsigned jobs = 0;
    std::set<std::string> only;
    std::string contactSheet;
    std::string contactFilter;
    std::string previews;
};

// Every option, one line each, as --help shows them.
void printHelp(const char* program) {
    std::printf("Usage: %s --output=DIR [options]\n"
                "Options:\n"
                "  --output=DIR           the folder to write every resource into (needed; made when missing)\n"
                "  --shipped=DIR          the folder of the game's files copied as they are (default %s)\n"
                "  --latin-font=FILE      the font of the Latin text and pictures (default %s)\n"
                "  --cjk-font=FILE        the font of the Chinese, Japanese and Korean text (default %s)\n"
                "  --jobs=N               threads drawing and encoding, at least 1 (default: one per core)\n"
                "  --only=NAME,...        write just these files (a sheet by its .plist or .pvr), no manifest\n"
                "  --contact-sheet=FILE   also write every sprite frame with its name into one PNG\n"
                "  --contact-filter=TEXT  put only the frames whose name contains TEXT on the contact sheet\n"
                "  --previews=DIR         also write the full-screen pictures and sheet textures as PNG\n"
                "  --help, -h             show this list and exit\n",
                program, *ASSETGEN_SHIPPED_DIR ? ASSETGEN_SHIPPED_DIR : "none, so needed", ASSETGEN_LATIN_FONT,
                ASSETGEN_CJK_FONT);
}

bool startsWith(const std::string& s, const char* prefix, std::string* rest) {
    const size_t n = std::char_traits<char>::length(prefix);
    if (s.compare(0, n, prefix) != 0) return false;
    *rest = s.substr(n);
    return true;
}

bool badValue(const std::string& option, const std::string& value) {
    std::fprintf(stderr, "assetgen: bad value \"%s\" for %s (see --help)\n", value.c_str(), option.c_str());
    return false;
}

// A path option's value: an empty one is a mistake, never "the current folder".
bool pathValue(const char* option, const std::string& value, std::string* out) {
    if (value.empty()) return badValue(option, value);
    *out = value;
    return true;
}

enum class Request { Run, Help, Refused };

Request parse(int argc, char** argv, Settings* settings) {
    // Asked for, the list is shown whatever else the line holds.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return Request::Help;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        bool ok = true;
        if (startsWith(arg, "--output=", &value)) {
            ok = pathValue("--output", value, &settings->output);
        } else if (startsWith(arg, "--shipped=", &value)) {
            ok = pathValue("--shipped", value, &settings->shipped);
        } else if (startsWith(arg, "--latin-font=", &value)) {
            ok = pathValue("--latin-font", value, &settings->latinFont);
        } else if (startsWith(arg, "--cjk-font=", &value)) {
            ok = pathValue("--cjk-font", value, &settings->cjkFont);
        } else if (startsWith(arg, "--jobs=", &value)) {
            // Whole numbers only: "--jobs=two" must not quietly mean every core.
            char* end = nullptr;
            const unsigned long jobs = std::strtoul(value.c_str(), &end, 10);
            ok = !value.empty() && value[0] != '-' && *end == '\0' && jobs >= 1 && jobs <= 1024;
            if (ok) {
                settings->jobs = static_cast<unsigned>(jobs);
            } else {
                badValue("--jobs", value);
            }
        } else if (startsWith(arg, "--only=", &value)) {
            std::stringstream list(value);
            for (std::string name; std::getline(list, name, ',');) {
                if (!name.empty()) settings->only.insert(name);
            }
            if (settings->only.empty()) ok = badValue("--only", value);
        } else if (startsWith(arg, "--contact-sheet=", &value)) {
            ok = pathValue("--contact-sheet", value, &settings->contactSheet);
        } else if (startsWith(arg, "--contact-filter=", &value)) {
            settings->contactFilter = value;
        } else if (startsWith(arg, "--previews=", &value)) {
            ok = pathValue("--previews", value, &settings->previews);
        } else {
            std::fprintf(stderr, "assetgen: unknown argument \"%s\" (see --help for the options)\n", arg.c_str());
            ok = false;
        }
        if (!ok) return Request::Refused;
    }
    if (settings->output.empty()) {
        std::fprintf(stderr, "assetgen: --output=DIR names the folder to write into (see --help)\n");
        return Request::Refused;
    }
    if (settings->shipped.empty()) {
        std::fprintf(stderr, "assetgen: --shipped=DIR names the folder of the game's shipped files (see --help)\n");
        return Request::Refused;
    }
    return Request::Run;
}

bool makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
    std::fprintf(stderr, "assetgen: cannot create the folder %s\n", path.c_str());
    return false;
}

long fileSize(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// Every name --only gives is one of the files a run writes (the manifest
// aside, which --only leaves out): a misspelt name, or a sheet's name
// without its extension, would otherwise write nothing and say nothing.
bool onlyNamesWhatItWrites(const std::set<std::string>& only, const std::set<std::string>& generated,
                           const std::vector<OutputFile>& outputs) {
    std::set<std::string> files = generated;
    for (const OutputFile& file : outputs) files.insert(file.name);
    files.erase("asset_manifest.txt");
    std::string unknown;
    for (const std::string& name : only) {
        if (files.count(name) == 0) unknown += (unknown.empty() ? "\"" : ", \"") + name + "\"";
    }
    if (unknown.empty()) return true;
    std::fprintf(stderr,
                 "assetgen: --only names no file it writes: %s (a whole run's asset_manifest.txt names them in "
                 "its \"file\" lines; a sheet by its .plist or .pvr)\n",
                 unknown.c_str());
    return false;
}

int run(const Settings& settings) {
    // Every file that stands alone, the slow ones first, and last the
    // shipped ones, whose folder is read first of all so that a wrong one
    // fails the run before anything is written.
    std::vector<OutputFile> outputs;
    addMusic(outputs);
    addPictures(outputs);
    addSounds(outputs);
    std::set<std::string> generated = {"asset_manifest.txt"};
    for (const OutputFile& file : outputs) generated.insert(file.name);
    for (const FontJob& font : fontJobs(settings.latinFont, settings.cjkFont)) {
        generated.insert(font.descriptor);
        generated.insert(font.page);
    }
    for (const char* plist : kSheetNames) {
        // Each sheet's texture is named after its property list (packSheets).
        const std::string name = plist;
        generated.insert(name);
        generated.insert(name.substr(0, name.rfind('.')) + ".pvr");
    }
    std::string error;
    if (!addShippedFiles(settings.shipped, generated, outputs, &error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    if (!onlyNamesWhatItWrites(settings.only, generated, outputs)) return 1;

    if (!makeFolder(settings.output)) return 1;
    if (!settings.previews.empty() && !makeFolder(settings.previews)) return 1;
    // What killed runs left half-written is never renamed into place: clear it.
    removeLeftoverReplacements(settings.output);
    if (!settings.previews.empty()) removeLeftoverReplacements(settings.previews);
    if (!loadPictureFont(settings.latinFont)) return 1;
    setPicturePreviewFolder(settings.previews);
    const unsigned threads = settings.jobs ? settings.jobs : std::max(1u, std::thread::hardware_concurrency());
    auto wanted = [&](const std::string& name) { return settings.only.empty() || settings.only.count(name) > 0; };

    const FrameList frames = allFrames();
    std::vector<Pixels> drawn(frames.size());
    std::vector<std::function<bool()>> tasks;
    for (size_t i = 0; i < frames.size(); ++i) {
        tasks.push_back([i, &frames, &drawn] {
            Canvas canvas(frames[i].width, frames[i].height);
            frames[i].draw(canvas.cr());
            drawn[i] = canvas.pixels();
            return true;
        });
    }
    runParallel(tasks, threads);
    std::vector<CanvasRect> kept;
    for (size_t i = 0; i < frames.size(); ++i) kept.push_back(keptRect(drawn[i], frames[i].keepWhole));
    std::vector<SheetLayout> sheets;
    if (!packSheets(frames, kept, findDuplicates(drawn), kMaxSheetSize, &sheets, &error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    std::vector<bool> sheetWanted;
    for (const SheetLayout& sheet : sheets) sheetWanted.push_back(wanted(sheet.plist) || wanted(sheet.texture));

    tasks.clear();
    for (const OutputFile& file : outputs) {
        if (!wanted(file.name)) continue;
        const std::string path = settings.output + "/" + file.name;
        tasks.push_back([file, path] { return file.write(path); });
    }
    for (const FontJob& font : fontJobs(settings.latinFont, settings.cjkFont)) {
        if (!wanted(font.descriptor) && !wanted(font.page)) continue;
        tasks.push_back([font, &settings] { return writeBitmapFont(settings.output, font); });
    }
    bool ok = runParallel(tasks, threads);

    // Then the sheets from the drawn frames.
    tasks.clear();
    for (size_t s = 0; s < sheets.size(); ++s) {
        if (!sheetWanted[s]) continue;
        tasks.push_back([s, &sheets, &frames, &drawn, &settings] {
            const SheetLayout& sheet = sheets[s];
            const Pixels texture = composeSheet(sheet, drawn);
            // The preview is the sheet as a straight-alpha PNG: what the
            // engine would premultiply into the same pixels the PVR holds.
            const std::string previewName = sheet.texture.substr(0, sheet.texture.rfind('.')) + ".png";
            const bool preview = settings.previews.empty() ||
                                 writePng(settings.previews + "/" + previewName, texture);
            return writeSheetPvr(settings.output + "/" + sheet.texture, texture) &&
                   writeFile(settings.output + "/" + sheet.plist, sheetPlist(sheet, frames)) && preview;
        });
    }
    if (!settings.contactSheet.empty()) {
        tasks.push_back([&] { return writeContactSheet(settings.contactSheet, frames, drawn, settings.contactFilter); });
    }
    ok = runParallel(tasks, threads) && ok;
    releasePictureFont();
    if (!ok) return 1;
    if (!settings.only.empty()) return 0;

    // The manifest last: the build takes it as the sign that all is written.
    std::vector<std::string> files;
    for (const OutputFile& file : outputs) files.push_back(file.name);
    for (const FontJob& font : fontJobs(settings.latinFont, settings.cjkFont)) {
        files.push_back(font.descriptor);
        files.push_back(font.page);
    }
    for (const SheetLayout& sheet : sheets) {
        files.push_back(sheet.plist);
        files.push_back(sheet.texture);
    }
    std::sort(files.begin(), files.end());
    std::ostringstream manifest;
    manifest << "# Made by kite_assetgen. \"file NAME BYTES\" for every file, "
                "\"frame NAME SHEET X Y WIDTH HEIGHT CANVAS_X CANVAS_Y CANVAS_WIDTH CANVAS_HEIGHT\" for every "
                "sprite frame: its rectangle in the sheet's texture, where that part lies on the frame's canvas "
                "and the canvas size.\n";
    for (const std::string& name : files) {
        const long size = fileSize(settings.output + "/" + name);
        if (size < 0) {
            std::fprintf(stderr, "assetgen: %s was not written\n", name.c_str());
            return 1;
        }
        manifest << "file " << name << ' ' << size << '\n';
    }
    std::vector<std::string> frameLines;
    for (const SheetLayout& sheet : sheets) {
        for (const PlacedFrame& placed : sheet.frames) {
            const FrameSpec& f = frames[placed.frame];
            std::ostringstream line;
            line << "frame " << f.name << ' ' << sheet.plist << ' ' << placed.x << ' ' << placed.y << ' '
                 << placed.kept.w << ' ' << placed.kept.h << ' ' << placed.kept.x << ' ' << placed.kept.y << ' '
                 << f.width << ' ' << f.height;
            frameLines.push_back(line.str());
        }
    }
    std::sort(frameLines.begin(), frameLines.end());
    for (const std::string& line : frameLines) manifest << line << '\n';
    return writeFile(settings.output + "/asset_manifest.txt", manifest.str()) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    av_log_set_level(AV_LOG_ERROR);
    Settings settings;
    switch (parse(argc, argv, &settings)) {
    case Request::Help:
        printHelp(argc > 0 && argv[0] ? argv[0] : "kite_assetgen");
        return 0;
    case Request::Refused:
        return 1;
    case Request::Run:
        break;
    }
    return run(settings);
}

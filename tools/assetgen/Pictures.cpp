#include "Outputs.h"

#include <algorithm>
#include <cmath>

#include "Canvas.h"
#include "Draw.h"
#include "Fields.h"
#include "Figure.h"
#include "ImageFiles.h"

namespace assetgen {

const char* const kPromotedTitles[13] = {
    "",          "pogopanic", "cloudclimb", "reefrescue", "brickbrawl", "snowsled", "",
    "tankturn",  "gemgully",  "rocketrun",  "pirateplunk", "",          "farmfrenzy",
};

namespace {

// Full pictures are as wide as the widest landscape screen at the design
// height of 768: 2560 x 1080 (64:27, sold as 21:9) is 1820.4 units wide,
// and a picture centred on the integer half of the screen's width needs
// two columns more to reach both edges. Narrower screens see its middle
// (the play screen, whose field starts at the left edge, its left part);
// the 4:3 area the menus lay out in is centred, starting at kLeft.
constexpr int kPictureW = 1824, kPictureH = 768;
constexpr double kLeft = (kPictureW - 1024) / 2.0;
// Where the fields' composed columns start in a centred picture: a 16:9
// screen sees exactly them.
constexpr double kFieldLeft = (kPictureW - kFieldComposedW) / 2.0;

const char* const kTitle = "DREADMOOR";

// Moves the origin to the bottom-left corner of a w x h canvas.
void bottomLeft(cairo_t* cr, double w, double h) {
    cairo_translate(cr, -w / 2, -h / 2);
}

const char* const kStageNames[3] = {"THE MOOR", "THE FARM", "THE TOWN"};

// An area of a picture, y up.
struct Area {
    double left, right, bottom, top;
    double width() const { return right - left; }
    double height() const { return top - bottom; }
};

// Every device shows the middle 1024 of the full pictures' columns (the 4:3
// tablet no more than that), so whatever must be read stays there.
constexpr Area kSafeArea = {kLeft, kLeft + 1024, 0, kPictureH};

// The game's name in dripping red letters: its outline reaches 0.06 of the
// size around the glyphs, the shadow 6 units right and down, the drips
// 0.385 of the size below the baseline.
constexpr double kTitleOutline = 0.06, kTitleShadow = 6, kTitleDrips = 0.385;

void titleText(cairo_t* cr, Vec at, double size) {
    drawText(cr, kTitle, size, at + Vec{kTitleShadow, -kTitleShadow}, 0.5, hex(0x000000, 0.6));
    drawText(cr, kTitle, size, at, 0.5, hex(0xc62828), hex(0x120608), size * kTitleOutline);
    const double w = textWidth(cr, kTitle, size);
    Random drips(23);
    for (int i = 0; i < 9; ++i) {
        const double x = at.x - w / 2 + drips.range(0.05, 0.95) * w;
        const double len = drips.range(size * 0.1, size * 0.35);
        limb(cr, {{x, at.y + 2}, {x, at.y - len}}, size * 0.045, hex(0xc62828), 0);
        circle(cr, {x, at.y - len}, size * 0.035, hex(0xc62828), kInk, 0);
    }
}

// The name as large as `area` holds it (up to `most`), its drips and shadow
// included, centred in it; the baseline it was drawn on.
double titleInArea(cairo_t* cr, const Area& area, double most) {
    double size = textSizeToFit(cr, kTitle, most, area.width() - kTitleShadow, kTitleOutline);
    const TextBox unit = textBox(cr, kTitle, 100, {0, 0}, 0.5);
    const double above = unit.top / 100 + kTitleOutline, below = kTitleDrips;
    size = std::min(size, (area.height() - kTitleShadow) / (above + below));
    const double baseline = area.bottom + (area.height() - size * (above + below)) / 2 + size * below;
    titleText(cr, {(area.left + area.right - kTitleShadow) / 2, baseline}, size);
    return baseline;
}

// A line of text as large as `area` is wide (up to `most`), centred in it
// on its baseline at `baselineY`; with its outline.
void lineInArea(cairo_t* cr, const std::string& text, const Area& area, double most, double baselineY,
                Colour fill, double outlinePerSize) {
    const double size = textSizeToFit(cr, text, most, area.width(), outlinePerSize);
    drawText(cr, text, size, {(area.left + area.right) / 2, baselineY}, 0.5, fill, kInk, size * outlinePerSize);
}

Pixels fieldPicture(int stage) {
    Canvas canvas(kPictureW, kPictureH);
    bottomLeft(canvas.cr(), kPictureW, kPictureH);
    drawField(canvas.cr(), stage, 0, kPictureW);
    return canvas.pixels();
}

// A zombie drawn at `scale`, its soles on `ground`, facing right.
void sceneZombie(cairo_t* cr, int look, double x, double ground, double scale, int walkFrame) {
    cairo_save(cr);
    cairo_translate(cr, x, ground + 108 * scale);
    cairo_scale(cr, scale, scale);
    Pose p;
    const double ph = 2 * kPi * walkFrame / 13.0;
    p.hipNear = 22 * std::sin(ph), p.kneeNear = 20, p.hipFar = -16 * std::sin(ph), p.kneeFar = 12;
    p.pelvis = {0, -97 + std::max(legDrop(p.hipNear, p.kneeNear), legDrop(p.hipFar, p.kneeFar))};
    p.lean = 14, p.jaw = 0.8;
    drawZombie(cr, look, p, kAllParts);
    cairo_restore(cr);
}

Pixels loadingPicture() {
    Canvas canvas(kPictureW, kPictureH);
    cairo_t* cr = canvas.cr();
    bottomLeft(cr, kPictureW, kPictureH);
    cairo_rectangle(cr, 0, 0, kPictureW, kPictureH);
    fillVerticalGradient(cr, kPictureH, hex(0x0c0810), 0, hex(0x2a1420));
    // Hands reaching out of the ground, a row of them across the picture:
    // seven where a 16:9 screen shows them, two more on each side.
    const auto hand = [cr](double x, Random& random) {
        const double hgt = random.range(70, 140);
        limb(cr, {{x, 0}, {x + random.range(-10, 10), hgt}}, 22, hex(0x4a5a34), 3);
        for (int f = -2; f <= 2; ++f) limb(cr, {{x + f * 6.0, hgt}, {x + f * 9.0, hgt + 24 - std::abs(f) * 4}}, 6, hex(0x4a5a34), 2);
    };
    Random random(29);
    for (int i = 0; i < 7; ++i) hand(kFieldLeft + 140 + i * 180 + random.range(-30, 30), random);
    Random more(30);
    for (int i : {-2, -1, 7, 8}) hand(kFieldLeft + 140 + i * 180 + more.range(-30, 30), more);
    titleInArea(cr, {kSafeArea.left + 40, kSafeArea.right - 40, kPictureH * 0.47, kPictureH * 0.72}, 150);
    drawText(cr, "LOADING...", 46, {kPictureW / 2.0, kPictureH * 0.33}, 0.5, hex(0xf0e6d0), kInk, 4);
    return canvas.pixels();
}

// The title's moon, in the picture's columns. Every shape shows the title
// picture by its middle, and every piece of the title but the options gear
// stands at the same place on it (the gear keeps to the screen's top right
// corner, so it comes nearest on the 4:3 screen). The one stretch of sky
// none of them reaches is above the PLAY button (its box tops out at
// y 646.3), right of the name (kLeft + 627) and of the credits' first line
// drawn over the picture (kLeft + 731), and left of the turning gear's box
// on the 4:3 screen (from kLeft + 903 and y 648 up). The moon, its rim
// included, keeps 13 units of sky or more to the PLAY button and to the
// top, 39 to the credits' line and the gear.
constexpr Disc kTitleMoon = {kLeft + 817, 707, 45};

Pixels titlePicture() {
    Canvas canvas(kPictureW, kPictureH);
    cairo_t* cr = canvas.cr();
    bottomLeft(cr, kPictureW, kPictureH);
    cairo_save(cr);
    cairo_translate(cr, kFieldLeft, 0);
    moorField(cr, -kFieldLeft, kPictureW - kFieldLeft, {kTitleMoon.x - kFieldLeft, kTitleMoon.y, kTitleMoon.radius});
    cairo_restore(cr);
    fillRect(cr, 0, 0, kPictureW, kPictureH, hex(0x100818, 0.35));
    sceneZombie(cr, 2, kLeft + 150, 30, 1.45, 3);
    sceneZombie(cr, 0, kLeft + 380, 10, 1.7, 8);
    sceneZombie(cr, 1, kLeft + 600, 40, 1.35, 11);
    // The title menu puts its PLAY button at the right of the safe area, at
    // two thirds of the height, tilted by up to 23 degrees and shaken by up
    // to 4 units: it covers up to x kLeft + 664 to kLeft + 1044 and y 367
    // to 647 of this picture. The options gear takes the screen's top right
    // corner. Name and line stay left of both, inside the safe area.
    //
    // The options, the credits and the continue question are drawn over
    // this picture under a veil; their lines and buttons reach up to y 606
    // (the question's top line) and 684 (the credits' first line). The
    // white line, the brightest thing under the veil, sits above all of
    // them at the top, the name under it and above the question.
    const Area words = {kSafeArea.left + 24, kLeft + 644, 612, kPictureH - 16};
    const std::string line = "HOLD THE LINE. SAVE YOUR SHELLS.";
    constexpr double kLineOutline = 0.1;
    const double lineSize = textSizeToFit(cr, line, 26, words.width(), kLineOutline);
    const TextBox lineBox = textBox(cr, line, lineSize, {0, 0}, 0.5);
    const double lineBaseline = words.top - lineSize * kLineOutline - lineBox.top;
    lineInArea(cr, line, words, lineSize, lineBaseline, hex(0xffffff), kLineOutline);
    const double lineBottom = lineBaseline + lineBox.bottom - lineSize * kLineOutline;
    titleInArea(cr, {words.left, words.right, words.bottom, lineBottom - 12}, 150);
    return canvas.pixels();
}

// A padlock, `scale` times its full size, centred on `centre`: it reaches
// 42 x scale below the centre and 45 x scale above it.
void padlock(cairo_t* cr, Vec centre, double scale) {
    cairo_save(cr);
    cairo_translate(cr, centre.x, centre.y);
    cairo_scale(cr, scale, scale);
    roundedRectPath(cr, -34, -40, 68, 56, 8);
    fillAndStroke(cr, hex(0xf2c230), kInk, 4);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 16, 22, 0, kPi);
    cairo_set_line_width(cr, 14);
    setColour(cr, kInk);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 8);
    setColour(cr, hex(0xb0bec5));
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The stage menu: three framed pictures of the fields in the regions that
// the menu's touches test, each under a band with its name, locked ones
// dark with a padlock.
Pixels stageMenuPicture(int unlocked) {
    Canvas canvas(kPictureW, kPictureH);
    cairo_t* cr = canvas.cr();
    bottomLeft(cr, kPictureW, kPictureH);
    cairo_rectangle(cr, 0, 0, kPictureW, kPictureH);
    fillVerticalGradient(cr, kPictureH, hex(0x1a1022), 0, hex(0x3a1a2a));
    struct Region {
        double x0, x1, y0, y1;
    };
    const Region regions[3] = {{25, 500, 315, 670}, {530, 990, 400, 740}, {555, 1005, 20, 365}};
    // The menu writes a locked stage's condition in three lines centred at
    // x 760 (stage 2) or 785 (stage 3), the first line's middle at y 548 or
    // 193, each line 16 units from its middle to its top. The padlock sits
    // between that first line and the band. (Stage 1 is never locked.)
    const Vec conditions[3] = {{0, 0}, {760, 548}, {785, 193}};
    constexpr double kConditionHalfLine = 16, kBand = 52, kLockScale = 0.8;
    for (int s = 0; s < 3; ++s) {
        const Region r = regions[s];
        const double x = kLeft + r.x0 + 8, y = r.y0 + 8, w = r.x1 - r.x0 - 16, h = r.y1 - r.y0 - 16;
        const double bandBottom = y + h - kBand;
        cairo_save(cr);
        roundedRectPath(cr, x, y, w, h, 18);
        cairo_clip(cr);
        // The field below the band: all of its height, the middle 4/5 of
        // its width.
        cairo_save(cr);
        cairo_rectangle(cr, x, y, w, bandBottom - y);
        cairo_clip(cr);
        cairo_translate(cr, x - w * 0.125, y);
        cairo_scale(cr, w / kFieldComposedW * 1.25, (bandBottom - y) / kFieldH);
        drawField(cr, s, 0, kFieldComposedW);
        cairo_restore(cr);
        fillRect(cr, x, bandBottom, w, kBand, hex(0x140c1a));
        cairo_restore(cr);
        const bool open = s < unlocked;
        if (!open) {
            roundedRectPath(cr, x, y, w, h, 18);
            setColour(cr, hex(0x0a0610, 0.72));
            cairo_fill(cr);
            const double below = conditions[s].y + kConditionHalfLine;
            // Halfway between the lines and the band (the padlock reaches 3
            // x scale further up than down).
            padlock(cr, {kLeft + conditions[s].x, (below + bandBottom) / 2 - 1.5 * kLockScale}, kLockScale);
        }
        roundedRectPath(cr, x, y, w, h, 18);
        cairo_set_line_width(cr, 8);
        setColour(cr, open ? hex(0xf2c230) : hex(0x6a5a70));
        cairo_stroke(cr);
        // The name in the middle of the band: capitals 0.73 of the size tall.
        const std::string title = "STAGE " + std::to_string(s + 1) + " - " + kStageNames[s];
        constexpr double kTitleSize = 30;
        drawText(cr, title, kTitleSize, {x + w / 2, bandBottom + (kBand - 0.73 * kTitleSize) / 2}, 0.5,
                 open ? hex(0xffffff) : hex(0x9a8aa0), kInk, 3);
    }
    drawText(cr, "SELECT STAGE", 52, {kLeft + 262, 705}, 0.5, hex(0xf2c230), kInk, 4);
    // Back arrow in the back region.
    const Vec b{kLeft + 150, 60};
    polygonPath(cr, {b + Vec{-60, 0}, b + Vec{-20, 34}, b + Vec{-20, 14}, b + Vec{60, 14}, b + Vec{60, -14},
                     b + Vec{-20, -14}, b + Vec{-20, -34}});
    fillAndStroke(cr, hex(0xffffff), kInk, 4);
    return canvas.pixels();
}

Pixels sharePicture(int stage) {
    const int w = 1024, h = 576;
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    bottomLeft(cr, w, h);
    cairo_save(cr);
    cairo_scale(cr, w / kFieldComposedW, h / kFieldH);
    drawField(cr, stage, 0, kFieldComposedW);
    sceneZombie(cr, stage, 700, 20, 1.5, 4);
    sceneZombie(cr, (stage + 1) % 3, 1000, 40, 1.3, 9);
    cairo_restore(cr);
    titleText(cr, {w / 2.0, h * 0.78}, 100);
    drawText(cr, "STAGE " + std::to_string(stage + 1) + " - " + kStageNames[stage], 34, {w / 2.0, h * 0.64}, 0.5,
             hex(0xffffff), kInk, 3);
    return canvas.pixels();
}

Pixels posterPicture(int title) {
    const int w = 800, h = 600;
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    bottomLeft(cr, w, h);
    const Colour base = hex(0x2040a0 + 0x1f3a17 * static_cast<unsigned>(title) % 0xa0a0a0);
    cairo_rectangle(cr, 0, 0, w, h);
    fillVerticalGradient(cr, h, shade(base, 1.4), 0, shade(base, 0.5));
    Random random(100 + static_cast<unsigned>(title));
    for (int i = 0; i < 12; ++i) {
        circle(cr, {random.range(0, w), random.range(0, h)}, random.range(20, 90), withAlpha(shade(base, 1.6), 0.35), kInk, 0);
    }
    circle(cr, {w / 2.0, h * 0.42}, 120, shade(base, 1.7), kInk, 6);
    circle(cr, {w / 2.0 - 40, h * 0.47}, 18, hex(0xffffff), kInk, 4);
    circle(cr, {w / 2.0 + 40, h * 0.47}, 18, hex(0xffffff), kInk, 4);
    circle(cr, {w / 2.0 - 36, h * 0.47}, 8, kInk, kInk, 0);
    circle(cr, {w / 2.0 + 44, h * 0.47}, 8, kInk, kInk, 0);
    std::string name = kPromotedTitles[title];
    for (char& c : name) c = static_cast<char>(c - 'a' + 'A');
    drawText(cr, name, 84, {w / 2.0, h * 0.8}, 0.5, hex(0xffffff), kInk, 7);
    drawText(cr, "A QUILLBECK GAME", 30, {w / 2.0, 40}, 0.5, hex(0xffffff), kInk, 3);
    return canvas.pixels();
}

Pixels closeButton() {
    Canvas canvas(72, 72);
    cairo_t* cr = canvas.cr();
    circle(cr, {0, 0}, 31, hex(0xd32f2f), hex(0xffffff), 4);
    limb(cr, {{-12, -12}, {12, 12}}, 7, hex(0xffffff), 0);
    limb(cr, {{-12, 12}, {12, -12}}, 7, hex(0xffffff), 0);
    return canvas.pixels();
}

Pixels playNowBadge() {
    Canvas canvas(230, 86);
    cairo_t* cr = canvas.cr();
    roundedRectPath(cr, -108, -36, 216, 72, 30);
    fillAndStroke(cr, hex(0x43a047), hex(0xffffff), 5);
    drawText(cr, "PLAY NOW", 40, {0, -14}, 0.5, hex(0xffffff), kInk, 3);
    return canvas.pixels();
}

Pixels whiteTexture() {
    Canvas canvas(16, 16);
    cairo_paint(canvas.cr());
    cairo_set_source_rgb(canvas.cr(), 1, 1, 1);
    cairo_paint(canvas.cr());
    return canvas.pixels();
}

std::string& previewFolder() {
    static std::string folder;
    return folder;
}

OutputFile pvr(const std::string& name, std::function<Pixels()> draw) {
    return {name, [name, draw](const std::string& path) {
                const Pixels pixels = draw();
                if (!previewFolder().empty() &&
                    !writePng(previewFolder() + "/" + name.substr(0, name.rfind('.')) + ".png", pixels, false)) {
                    return false;
                }
                return writePvr(path, pixels, PvrFormat::RGB565);
            }};
}

} // namespace

void setPicturePreviewFolder(const std::string& folder) {
    previewFolder() = folder;
}

void addPictures(std::vector<OutputFile>& outputs) {
    for (int s = 0; s < 3; ++s) {
        outputs.push_back(pvr("playscreen" + std::to_string(s + 1) + ".pvr", [s] { return fieldPicture(s); }));
        outputs.push_back(pvr("ui_selectstage" + std::to_string(s + 1) + ".pvr", [s] { return stageMenuPicture(s + 1); }));
        outputs.push_back({"share_stage" + std::to_string(s + 1) + ".jpg",
                           [s](const std::string& path) { return writeJpeg(path, sharePicture(s), 88); }});
    }
    outputs.push_back(pvr("loading.pvr", loadingPicture));
    outputs.push_back(pvr("ui_main.pvr", titlePicture));
    for (int t = 1; t <= 12; ++t) {
        if (!*kPromotedTitles[t]) continue;
        outputs.push_back(pvr(std::string("ad_") + kPromotedTitles[t] + ".pvr", [t] { return posterPicture(t); }));
    }
    outputs.push_back({"ad_close.png", [](const std::string& path) { return writePng(path, closeButton()); }});
    outputs.push_back({"qbkad_playnow.png", [](const std::string& path) { return writePng(path, playNowBadge()); }});
    outputs.push_back({"empty_texture.png", [](const std::string& path) { return writePng(path, whiteTexture(), false); }});
}

} // namespace assetgen

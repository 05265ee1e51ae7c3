/*
 * Lays the chosen frames out on one grid picture and saves it as a PNG. Each frame sits in a
 * checkered box inside its cell, scaled to fit the box but never more than doubled, with its name
 * and its sheet written under the cell. The pixels in `drawn` are matched to `frames` by index, so
 * both lists must be in the same order.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cstring>

#include "Draw.h"
#include "ImageFiles.h"

namespace assetgen {

bool writeContactSheet(const std::string& path, const FrameList& frames, const std::vector<Pixels>& drawn,
                       const std::string& filter) {
    constexpr int kCell = 208, kBox = 192, kLabel = 30;
    std::vector<size_t> chosen;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (filter.empty() || frames[i].name.find(filter) != std::string::npos) chosen.push_back(i);
    }
    // Up to twelve columns, fewer when fewer frames are chosen: 30 frames give 12 columns and (30
    // + 11) / 12 = 3 rows. With none chosen, the clamps still give one column and one row, so the
    // canvas is never zero-sized.
    const size_t kColumns = std::clamp<size_t>(chosen.size(), 1, 12);
    const int rows = std::max<int>(1, static_cast<int>((chosen.size() + kColumns - 1) / kColumns));
    const int width = static_cast<int>(kColumns) * kCell, height = rows * (kCell + kLabel);
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    // Work in plain image coordinates (y down) here.
    cairo_identity_matrix(cr);
    cairo_set_source_rgb(cr, 0.16, 0.16, 0.18);
    cairo_paint(cr);
    for (size_t n = 0; n < chosen.size(); ++n) {
        const size_t i = chosen[n];
        const int cx = static_cast<int>(n % kColumns) * kCell, cy = static_cast<int>(n / kColumns) * (kCell + kLabel);
        // The box is inset (208 - 192) / 2 = 8 pixels inside its cell; the label strip of kLabel
        // pixels lies below the cell.
        const int bx = cx + (kCell - kBox) / 2, by = cy + (kCell - kBox) / 2;
        for (int y = 0; y < kBox; y += 16) {
            for (int x = 0; x < kBox; x += 16) {
                // A checkerboard of 16-pixel squares whose shade alternates with the parity of (x
                // + y) / 16, so transparent pixels show.
                const bool dark = ((x + y) / 16) % 2;
                cairo_rectangle(cr, bx + x, by + y, 16, 16);
                cairo_set_source_rgb(cr, dark ? 0.55 : 0.7, dark ? 0.55 : 0.7, dark ? 0.58 : 0.73);
                cairo_fill(cr);
            }
        }
        const Pixels& p = drawn[i];
        // The frame's pixels are copied row by row because cairo's stride can be wider than width
        // * 4; the flush before writing and mark_dirty after are what cairo requires around direct
        // access.
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height);
        cairo_surface_flush(image);
        unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int y = 0; y < p.height; ++y) std::memcpy(data + y * stride, &p.argb[static_cast<size_t>(y) * p.width], p.width * 4u);
        cairo_surface_mark_dirty(image);
        // For example, a 40x20 frame would fit at min(4.8, 9.6) = 4.8, is capped at 2, and is
        // drawn 80x40, centred in the box.
        const double scale = std::min(2.0, std::min(double(kBox) / p.width, double(kBox) / p.height));
        cairo_save(cr);
        cairo_translate(cr, bx + (kBox - p.width * scale) / 2, by + (kBox - p.height * scale) / 2);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(image);
        // Name under the cell, flipped back upright for the y-up text helper.
        cairo_save(cr);
        cairo_translate(cr, cx + kCell / 2.0, cy + kCell + 12);
        cairo_scale(cr, 1, -1);
        std::string name = frames[i].name;
        // Names longer than 30 characters get a smaller size so they spill less into the
        // neighbouring cells.
        const double size = name.size() > 30 ? 9.5 : 11;
        drawText(cr, name, size, {0, 0}, 0.5, hex(0xffffff));
        // With y up in this flipped frame, an offset of -13 puts the sheet's name one line below
        // the frame's name.
        drawText(cr, frames[i].sheet, 9, {0, -13}, 0.5, hex(0x9ab0c8));
        cairo_restore(cr);
    }
    return writePng(path, canvas.pixels(), false);
}

} // namespace assetgen

// frame_check FILE X0 Y0 X1 Y1 R G B TOLERANCE LEAST
//
// Reads the PNG screenshot FILE and counts the pixels inside the rectangle
// from (X0, Y0) to (X1, Y1), in pixels from the bottom left as GL places
// them (both corners included, clipped to the picture), whose red, green
// and blue are each within TOLERANCE of R, G and B. Prints the count; exit
// status 0 when it is at least LEAST, 1 when not, 2 for a file that cannot
// be read or arguments that cannot be used.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 11) {
        std::fprintf(stderr, "usage: frame_check FILE X0 Y0 X1 Y1 R G B TOLERANCE LEAST\n");
        return 2;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1])) {
        std::fprintf(stderr, "frame_check: cannot read %s: %s\n", argv[1], image.message);
        return 2;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "frame_check: cannot decode %s: %s\n", argv[1], image.message);
        return 2;
    }
    long v[9];
    for (int i = 0; i < 9; ++i) v[i] = std::strtol(argv[i + 2], nullptr, 10);
    const long width = image.width, height = image.height;
    const long x0 = std::max(0L, std::min(v[0], v[2])), x1 = std::min(width - 1, std::max(v[0], v[2]));
    const long y0 = std::max(0L, std::min(v[1], v[3])), y1 = std::min(height - 1, std::max(v[1], v[3]));
    long count = 0, total = 0;
    for (long y = y0; y <= y1; ++y) {
        const long row = height - 1 - y; // the file's rows run from the top
        for (long x = x0; x <= x1; ++x) {
            const unsigned char* p = &rgba[static_cast<size_t>((row * width + x) * 4)];
            ++total;
            if (std::labs(p[0] - v[4]) <= v[7] && std::labs(p[1] - v[5]) <= v[7] && std::labs(p[2] - v[6]) <= v[7]) {
                ++count;
            }
        }
    }
    std::printf("frame_check: %ld of %ld pixels from %ld,%ld to %ld,%ld are within %ld of %ld,%ld,%ld\n", count,
                total, x0, y0, x1, y1, v[7], v[4], v[5], v[6]);
    return count >= v[8] ? 0 : 1;
}

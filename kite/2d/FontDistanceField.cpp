/*
 * Builds a glyph's distance map in stages. The coverage is copied into a padded image of doubles,
 * and computeGradient estimates an edge direction at each partly covered pixel. transform then
 * gives every pixel a vector to its nearest edge pixel, sweeping repeatedly until nothing
 * improves. buildDistanceMap runs both steps on the image and then on its inverse, reusing the
 * working vectors, and packs the two distance fields into bytes.
 */
#include "2d/FontDistanceField.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "base/Log.h"

namespace kite {

namespace {

constexpr double kSqrt2 = 1.4142136;
// Distance given to pixels with no edge found yet; any real candidate is smaller, so the first one
// reached replaces it.
constexpr double kFar = 1000000.0;
// A candidate must beat the stored distance by more than this to count as an improvement.
constexpr double kEpsilon = 0.001;

// Gradient of the image over its interior, for pixels strictly between 0
// and 1 (the others keep (0, 0)), normalised to unit length. The vertical
// term weighs the corners as the horizontal one does, as the transform was
// published.
void computeGradient(const std::vector<double>& img, long w, long h, std::vector<double>& gx,
                     std::vector<double>& gy) {
    std::fill(gx.begin(), gx.end(), 0.0);
    std::fill(gy.begin(), gy.end(), 0.0);
    // The one-pixel border is skipped because the 3x3 stencil needs all eight neighbours.
    for (long y = 1; y < h - 1; ++y) {
        for (long x = 1; x < w - 1; ++x) {
            const long k = y * w + x;
            if (img[k] > 0.0 && img[k] < 1.0) {
                double dx = -img[k - w - 1] - kSqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1] +
                            kSqrt2 * img[k + 1] + img[k + w + 1];
                double dy = -img[k - w - 1] - kSqrt2 * img[k - w] - img[k + w - 1] + img[k - w + 1] +
                            kSqrt2 * img[k + w] + img[k + w + 1];
                const double length = dx * dx + dy * dy;
                if (length > 0.0) {
                    const double root = std::sqrt(length);
                    dx /= root;
                    dy /= root;
                }
                gx[k] = dx;
                gy[k] = dy;
            }
        }
    }
}

// Distance from a pixel's centre to the edge through it, given the edge's
// direction and the pixel's coverage.
double edgeDistance(double gx, double gy, double a) {
    // With an axis-aligned or unknown direction the edge is taken as a straight line through the
    // pixel: coverage 0.25 puts it 0.25 pixel from the centre, and coverage 0.75 gives -0.25.
    if (gx == 0.0 || gy == 0.0) {
        return 0.5 - a;
    }
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0.0) {
        gx /= length;
        gy /= length;
    }
    // Folding into the first octant (gx >= gy) lets three cases serve every direction. Below a1
    // the edge cuts a corner off, above 1 - a1 it leaves one, and between them it crosses the
    // pixel as a band.
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    if (gx < gy) std::swap(gx, gy);
    const double a1 = 0.5 * gy / gx;
    if (a < a1) {
        // Worked: a diagonal edge (gx = gy = 0.7071) gives a1 = 0.5. Coverage 0.25 returns 0.7071
        // - sqrt(0.25) = 0.2071, and coverage 0.5 reaches the last case and returns 0.
        return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    }
    if (a < 1.0 - a1) {
        return (0.5 - a) * gx;
    }
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

struct Transform {
    const std::vector<double>& img;
    const std::vector<double>& gx;
    const std::vector<double>& gy;
    long w;
    long n;
    std::vector<int16_t>& distX;
    std::vector<int16_t>& distY;
    std::vector<double>& dist;
    bool changed = false;

    // Distance of the candidate vector (xi, yi) through neighbour c, whose
    // own vector (xc, yc) names the edge pixel.
    double through(long c, int xc, int yc, int xi, int yi) const {
        // The edge pixel lies at c minus c's vector. The caller adds the step from c to i to that
        // vector, so the new vector from i names the same edge pixel.
        const long edge = c - xc - static_cast<long>(yc) * w;
        if (edge < 0 || edge >= n) return kFar;
        double a = img[edge];
        if (a > 1.0) a = 1.0;
        if (a < 0.0) a = 0.0;
        if (a == 0.0) return kFar;
        const double di = std::sqrt(static_cast<double>(xi) * xi + static_cast<double>(yi) * yi);
        // At distance 0 the pixel is the edge pixel itself, so its own gradient gives the
        // direction; otherwise the vector's direction stands in for the edge normal.
        if (di == 0.0) {
            return edgeDistance(gx[edge], gy[edge], a);
        }
        return di + edgeDistance(xi, yi, a);
    }

    void test(long i, long c, int dx, int dy) {
        const int cx = distX[c];
        const int cy = distY[c];
        const int nx = cx + dx;
        const int ny = cy + dy;
        const double d = through(c, cx, cy, nx, ny);
        // An accepted gain stores the vector that produced it and asks for another round of
        // sweeps.
        if (d < dist[i] - kEpsilon) {
            distX[i] = static_cast<int16_t>(nx);
            distY[i] = static_cast<int16_t>(ny);
            dist[i] = d;
            changed = true;
        }
    }
};

void transform(const std::vector<double>& img, const std::vector<double>& gx, const std::vector<double>& gy,
               long w, long h, std::vector<int16_t>& distX, std::vector<int16_t>& distY,
               std::vector<double>& dist) {
    const long n = w * h;
    // Start values: background is far, fully covered pixels sit at 0, and partly covered pixels
    // get their local edge estimate, which is negative above half coverage.
    for (long i = 0; i < n; ++i) {
        distX[i] = 0;
        distY[i] = 0;
        if (img[i] <= 0.0) {
            dist[i] = kFar;
        } else if (img[i] < 1.0) {
            dist[i] = edgeDistance(gx[i], gy[i], img[i]);
        } else {
            dist[i] = 0.0;
        }
    }
    Transform t{img, gx, gy, w, n, distX, distY, dist};
    // Each round sweeps down then up, so every pixel sees candidates from all eight neighbours;
    // rounds repeat while any pixel improved.
    do {
        t.changed = false;
        // Forward sweep, top to bottom.
        for (long y = 1; y < h; ++y) {
            long i = y * w;
            // Pixels at 0 or below are on or inside the edge and are never changed.
            if (dist[i] > 0.0) {
                t.test(i, i - w, 0, 1);
                if (w > 1) t.test(i, i - w + 1, -1, 1);
            }
            ++i;
            for (long x = 1; x < w - 1; ++x, ++i) {
                if (dist[i] > 0.0) {
                    t.test(i, i - 1, 1, 0);
                    t.test(i, i - w - 1, 1, 1);
                    t.test(i, i - w, 0, 1);
                    t.test(i, i - w + 1, -1, 1);
                }
            }
            if (w > 1 && dist[i] > 0.0) {
                t.test(i, i - 1, 1, 0);
                t.test(i, i - w - 1, 1, 1);
                t.test(i, i - w, 0, 1);
            }
            // A right-to-left pass over the same row carries candidates leftwards, which the
            // left-to-right pass cannot do.
            for (long x = w - 2; x >= 0; --x) {
                const long k = y * w + x;
                if (dist[k] > 0.0) t.test(k, k + 1, -1, 0);
            }
        }
        // Backward sweep, bottom to top.
        for (long y = h - 2; y >= 0; --y) {
            long i = y * w + w - 1;
            if (dist[i] > 0.0) {
                t.test(i, i + w, 0, -1);
                if (w > 1) t.test(i, i + w - 1, 1, -1);
            }
            --i;
            for (long x = w - 2; x > 0; --x, --i) {
                if (dist[i] > 0.0) {
                    t.test(i, i + 1, -1, 0);
                    t.test(i, i + w + 1, -1, -1);
                    t.test(i, i + w, 0, -1);
                    t.test(i, i + w - 1, 1, -1);
                }
            }
            if (w > 1 && dist[i] > 0.0) {
                t.test(i, i + 1, -1, 0);
                t.test(i, i + w + 1, -1, -1);
                t.test(i, i + w, 0, -1);
            }
            for (long x = 1; x < w; ++x) {
                const long k = y * w + x;
                if (dist[k] > 0.0) t.test(k, k - 1, 1, 0);
            }
        }
    } while (t.changed);
}

} // namespace

std::vector<unsigned char> buildDistanceMap(const unsigned char* coverage, long width, long height) {
    std::vector<unsigned char> out;
    if (width < 0 || height < 0 || width > kMaxDistanceMapSide || height > kMaxDistanceMapSide ||
        (!coverage && width * height > 0)) {
        log("buildDistanceMap: a glyph of %ld x %ld cannot be mapped", width, height);
        return out;
    }
    // Worked: a 10 x 10 glyph gives a 16 x 16 map (n = 256). At the largest side, 4102 still fits
    // the int16_t vector components.
    const long w = width + 2 * kDistanceMapSpread;
    const long h = height + 2 * kDistanceMapSpread;
    const long n = w * h;
    try {
        std::vector<double> img(n, 0.0);
        std::vector<double> gx(n, 0.0);
        std::vector<double> gy(n, 0.0);
        std::vector<double> outside(n, 0.0);
        std::vector<double> inside(n, 0.0);
        std::vector<int16_t> distX(n, 0);
        std::vector<int16_t> distY(n, 0);

        // Centred: the spread lies on all four sides.
        for (long y = 0; y < height; ++y) {
            for (long x = 0; x < width; ++x) {
                img[(y + kDistanceMapSpread) * w + x + kDistanceMapSpread] = coverage[y * width + x] / 255.0;
            }
        }

        computeGradient(img, w, h, gx, gy);
        transform(img, gx, gy, w, h, distX, distY, outside);
        // Negative values from partly covered pixels are clamped, so each field counts only
        // distance on its own side of the edge.
        for (double& d : outside) {
            if (d < 0.0) d = 0.0;
        }

        // Inverting makes the background the shape, so the second transform measures how far each
        // covered pixel lies from the background.
        for (double& v : img) v = 1.0 - v;
        computeGradient(img, w, h, gx, gy);
        transform(img, gx, gy, w, h, distX, distY, inside);
        for (double& d : inside) {
            if (d < 0.0) d = 0.0;
        }

        out.resize(static_cast<size_t>(n));
        for (long i = 0; i < n; ++i) {
            // Worked: outside 0 and inside 2 gives 160, and outside 1 gives 112. Anything 8 or
            // more pixels outside clamps to 0, and the byte cast truncates.
            double v = 128.0 - 16.0 * (outside[i] - inside[i]);
            if (v < 0.0) v = 0.0;
            if (v > 255.0) v = 255.0;
            out[static_cast<size_t>(i)] = static_cast<unsigned char>(v);
        }
    } catch (const std::bad_alloc&) {
        log("buildDistanceMap: out of memory for a glyph of %ld x %ld", width, height);
        out.clear();
    }
    return out;
}

} // namespace kite

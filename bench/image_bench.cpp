// PNG decoding through kite::Image against plain libpng (its simplified
// reading API) on the same file in the same run. kite::Image uses libpng's
// progressive row reader with the same expansions and then premultiplies
// RGBA pixels; the ratio of the two times should stay near 1.
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "BenchSmoke.h"
#include "renderer/Image.h"

namespace {

// A 512 x 512 image with smooth gradients and some noise, so that it
// compresses like drawn art rather than like a flat fill.
std::vector<uint8_t> makePng(bool alpha) {
    const int size = 512;
    const int channels = alpha ? 4 : 3;
    std::vector<uint8_t> pixels(static_cast<size_t>(size * size * channels));
    uint32_t noise = 12345;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            noise = noise * 1103515245u + 12345u;
            uint8_t* p = &pixels[static_cast<size_t>((y * size + x) * channels)];
            p[0] = static_cast<uint8_t>(x / 2 + ((noise >> 16) & 7));
            p[1] = static_cast<uint8_t>(y / 2);
            p[2] = static_cast<uint8_t>((x + y) / 4);
            if (alpha) p[3] = static_cast<uint8_t>(255 - x / 4);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = size;
    image.height = size;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t bytes = 0;
    png_image_write_to_memory(&image, nullptr, &bytes, 0, pixels.data(), 0, nullptr);
    std::vector<uint8_t> file(bytes);
    if (!png_image_write_to_memory(&image, file.data(), &bytes, 0, pixels.data(), 0, nullptr)) {
        std::abort();
    }
    file.resize(bytes);
    return file;
}

const std::vector<uint8_t>& fileFor(int64_t alpha) {
    static const std::vector<uint8_t> rgb = makePng(false);
    static const std::vector<uint8_t> rgba = makePng(true);
    return alpha ? rgba : rgb;
}

void decodeWithKite(const std::vector<uint8_t>& file) {
    auto* image = new kite::Image();
    const bool ok = image->initWithImageData(file.data(), static_cast<int64_t>(file.size()));
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(image->getPixels());
    image->release();
}

void decodeWithLibpng(const std::vector<uint8_t>& file, bool alpha) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, file.data(), file.size());
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Allocated per image, as the engine does.
    auto* pixels = static_cast<uint8_t*>(std::malloc(PNG_IMAGE_SIZE(image)));
    const int ok = png_image_finish_read(&image, nullptr, pixels, 0, nullptr);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(pixels);
    std::free(pixels);
}

void BM_KiteImagePng(benchmark::State& state) {
    const std::vector<uint8_t>& file = fileFor(state.range(0));
    for (auto _ : state) {
        decodeWithKite(file);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_KiteImagePng)->ArgName("alpha")->Arg(0)->Arg(1);

void BM_PlainLibpng(benchmark::State& state) {
    const std::vector<uint8_t>& file = fileFor(state.range(0));
    for (auto _ : state) {
        decodeWithLibpng(file, state.range(0) != 0);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_PlainLibpng)->ArgName("alpha")->Arg(0)->Arg(1);

// Both decoders in turn on every iteration, so that a busy machine slows
// both alike; the counter is kite's time over libpng's.
void BM_KiteOverLibpngRatio(benchmark::State& state) {
    const std::vector<uint8_t>& file = fileFor(state.range(0));
    using Clock = std::chrono::steady_clock;
    Clock::duration kite{};
    Clock::duration plain{};
    bool kiteFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool runKite = (turn == 0) == kiteFirst;
            const Clock::time_point start = Clock::now();
            if (runKite) {
                decodeWithKite(file);
            } else {
                decodeWithLibpng(file, state.range(0) != 0);
            }
            (runKite ? kite : plain) += Clock::now() - start;
        }
        kiteFirst = !kiteFirst;
    }
    state.counters["kite_over_libpng"] =
        std::chrono::duration<double>(kite).count() / std::chrono::duration<double>(plain).count();
}
BENCHMARK(BM_KiteOverLibpngRatio)->ArgName("alpha")->Arg(0)->Arg(1)->MinTime(benchsupport::smokeRun() ? 0.01 : 2.0);

} // namespace

#include "shell/SaveDigest.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/sha.h>  // av_sha_*: SHA-1
}

#include "base/Log.h"

namespace {

// Released with the game; changing it invalidates every stored digest.
constexpr const char kSaveSalt[] = "Qm4Tz8Kd2Wr7Lx9Bv3Np";
static_assert(sizeof kSaveSalt - 1 == 20, "the salt has 20 characters");

char hashedString[kHashedStringSize];

// One hash context for the whole run: made on first use, reset by every
// digest, never freed (it is reachable until exit).
AVSHA* shaContext() {
    static AVSHA* context = nullptr;
    if (context == nullptr) context = av_sha_alloc();
    return context;
}

} // namespace

const char* HashString(const char* text, const char* salt) {
    AVSHA* sha = shaContext();
    if (sha == nullptr || av_sha_init(sha, 160) != 0) {
        kite::log("HashString: out of memory setting up SHA-1; no digest");
        return nullptr;
    }
    av_sha_update(sha, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
    av_sha_update(sha, reinterpret_cast<const uint8_t*>(salt), std::strlen(salt));
    uint8_t digest[20];
    av_sha_final(sha, digest);

    hashedString[0] = '\0';
    for (int i = 0; i < 20; ++i) std::snprintf(hashedString + 2 * i, 3, "%02x", digest[i]);
    return hashedString;
}

const char* HashSaveDigestText(const char* text) { return HashString(text, kSaveSalt); }

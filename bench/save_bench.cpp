// Cost of one save of the player's progress with a flush: every progress key
// and the digest set in the settings store, then one atomic write of the
// store file (the game saves at every wave start, inside a frame). The
// reference writes the same 64 keys as a plain property list through the
// same atomic file write, without the store and the digest.
#include <benchmark/benchmark.h>

#include <ftw.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/Value.h"
#include "platform/AtomicFile.h"
#include "platform/PlatformFolders.h"
#include "platform/PropertyList.h"
#include "platform/UserDefault.h"
#include "shell/GameManager.h"

namespace {

// A temporary folder, removed with its contents at the end.
struct Folder {
    std::string path;
    Folder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kite-save-bench-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) != nullptr) path = std::string(name.data()) + "/";
    }
    ~Folder() {
        if (path.empty()) return;
        ::nftw(path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
               FTW_DEPTH | FTW_PHYS);
    }
};

void BM_SaveSettingsWithFlush(benchmark::State& state) {
    Folder folder;
    kite::PlatformFolders::setDocumentsPath(folder.path + "docs");
    kite::PlatformFolders::setCachesPath(folder.path + "caches");
    GameManager* manager = GameManager::GetInstance();
    kite::UserDefault* store = kite::UserDefault::getInstance();
    manager->ReadFromStore(store);
    manager->UnlockFirstStageAndTrack();
    manager->SetBestScore(123456);
    for (auto _ : state) {
        // A kill counted since the last save, as between two waves.
        manager->IncrementStatistic(GameProgress::kTotalKills);
        manager->SaveSettings(true);
    }
    GameManager::DestroyInstance();
    kite::UserDefault::destroyInstance();
    kite::PlatformFolders::reset();
}
BENCHMARK(BM_SaveSettingsWithFlush)->Unit(benchmark::kMillisecond);

void BM_RawPropertyListWrite(benchmark::State& state) {
    Folder folder;
    kite::ValueMap values;
    for (int i = 0; i < 61; ++i) values["ProgressKey" + std::to_string(i)] = kite::Value(i % 3 == 0 ? 1 : 0);
    values["ImpSCS"] = kite::Value(3);
    values["ImpSCM"] = kite::Value(10);
    values["ImpSC"] = kite::Value(std::string(40, 'a'));
    const std::string path = folder.path + "progress.plist";
    int kills = 0;
    for (auto _ : state) {
        values["ProgressKey0"] = kite::Value(++kills);
        kite::ValueMap root;
        root["values"] = kite::Value(values);
        const std::string xml = kite::PropertyList::toXML(root);
        benchmark::DoNotOptimize(kite::writeFileAtomically(path, xml.data(), xml.size()));
    }
}
BENCHMARK(BM_RawPropertyListWrite)->Unit(benchmark::kMillisecond);

} // namespace

// FileReplacement: writes a generated file the way a program that still has
// the old one open can live with. The bytes go to a new file beside the
// target, which is renamed over the target only once it is complete. A
// program that mapped the old file (the engine maps PVR sheets and uploads
// them later) keeps the old pages: rewriting the file in place would cut
// them from under it. A failed run leaves the old file whole.
//
// Ownership: the object owns the new file until commit(); destroyed without
// a successful commit, it removes it. One object per target; any thread.
//
// A run that is killed leaves its new files behind; the next run clears
// them away with removeLeftoverReplacements before it writes.
#pragma once

#include <cstdio>
#include <string>

namespace assetgen {

class FileReplacement {
public:
    // Creates the new file (a name of its own beside `path`); a failure is
    // reported on stderr and leaves file() null.
    explicit FileReplacement(std::string path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The new file, open for writing; null when it could not be created.
    // Valid until commit() or destruction.
    std::FILE* file() const { return _file; }
    // The new file's name, for writers that open files by name themselves
    // (they must have closed it again before commit()).
    const std::string& temporaryPath() const { return _temporary; }

    // Closes the new file and renames it over the target. False (with a
    // message) when a write, the close or the rename failed; the target is
    // then unchanged and the new file removed.
    bool commit();

private:
    std::string _path;
    std::string _temporary;
    std::FILE* _file = nullptr;
};

// Removes from `folder` (not its sub-folders: the generator writes none)
// the new files that a run left when it stopped before renaming them:
// regular files named "<name>.tmp-<pid>-<n>" whose process is no longer
// running, or is this process. Another live run's files are kept. Returns
// how many were removed; call it before this process writes into `folder`.
int removeLeftoverReplacements(const std::string& folder);

} // namespace assetgen

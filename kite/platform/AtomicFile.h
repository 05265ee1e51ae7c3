// kite::writeFileAtomically: replaces a file so that readers, and the file
// left after a crash or power loss, see either the old or the new contents,
// never a mix: the bytes go to a temporary file in the same folder, are
// flushed to disk, and the temporary file is renamed over the target (and
// the folder flushed too).
//
// On failure the target is untouched, the temporary file is removed and a
// line naming the file is logged. A process killed in the middle leaves its
// temporary file; removeLeftoverTemporaryFiles clears those away. Any
// thread (distinct targets).
#pragma once

#include <cstddef>
#include <string>

namespace kite {

bool writeFileAtomically(const std::string& path, const void* bytes, size_t length);
// The same, for a caller that says itself what a failure means: nothing is
// logged, and the line that would have been is put in `failure`.
bool writeFileAtomically(const std::string& path, const void* bytes, size_t length, std::string& failure);

// The same for a writer that may be killed part-way in a folder it does not
// own alone (uploads into the documents folder): the temporary file is
// "<stem>.tmp-<pid>-<n>" in the target's folder, short whatever the
// target's name (a name of the folder's longest still fits beside it), and
// it tells which process made it, so that
// removeTemporaryFilesOfStoppedWriters can clear what a killed one left. A
// name already taken moves the write on to the next free one.
bool writeFileAtomicallyAs(const std::string& path, const std::string& stem, const void* bytes, size_t length);

// Whether `name` is a temporary name of writeFileAtomicallyAs for `stem`.
bool isTemporaryNameOf(const std::string& name, const std::string& stem);

// Removes from `folder` the regular files named as writeFileAtomicallyAs
// names them for `stem` that no running write of theirs holds: those of a
// process that no longer runs, and those of this process's id that none of
// its writes has open (left by an earlier process that had the same id).
// Files of other running processes are left alone. Returns how many were
// removed (logged when any).
int removeTemporaryFilesOfStoppedWriters(const std::string& folder, const std::string& stem);

// The file that a write of `path` should replace so that a symbolic link
// there stays a link: where the chain of links at `path` ends (a relative
// link read against its own folder), whether or not a file is there yet, or
// `path` itself when it is no link. False (with the reason in `why`) when
// the chain loops or a link cannot be read; nothing should be written then.
bool linkedFile(const std::string& path, std::string& target, std::string& why);

// Removes the temporary files that writes of `path` left behind when the
// process died before replacing the target (regular files named like the
// ones writeFileAtomically makes beside it). Call it where no write of
// `path` can be under way, such as when the file is loaded. Returns how
// many were removed (logged when any).
int removeLeftoverTemporaryFiles(const std::string& path);

// For tests only: a function that writeFileAtomicallyAs calls, on the
// writing thread, with the path of its temporary file once that file exists
// and before it is filled and renamed, so that a test can hold a write
// there while another write or a clearing of leftovers runs. Null (the
// default) calls nothing. Set it only while no write is under way.
using TemporaryFileHook = void (*)(const std::string& temporaryPath);
void setTemporaryFileHookForTests(TemporaryFileHook hook);

} // namespace kite

// The import of the text save of older versions of the game, "game.dat" in
// the documents folder, into the settings store. The game manager's load runs
// it once per installation (while the store's "ImportDone" is not true); the
// save that follows marks it done.
//
// The file holds one "key=value" entry per line; a line ends at a line feed,
// a carriage return, a NUL byte or the end of the file, so a two-character
// line break yields an empty line in between, which is skipped. A line's key
// matches a name of the recognised list when it contains it anywhere; the
// first name in list order wins ("SavegameFallingKillsInRow" comes before
// "SavegameFallingKills"). Integers are read as the C library reads a decimal
// prefix (0 when there is none), clamped to the int range; booleans are true
// only for the value "true". "StageUnlocked" and "MusicUnlocked" take their
// index from the key's last character, which must be a stage digit (0 to 2)
// or a track digit (0 to 9).
//
// The import never overwrites newer progress: it fills only keys the store
// does not hold. The file is never changed. Functions, no state; the FILE*
// arguments stay the caller's. Main thread only (the store).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/Value.h"

// One recognised entry: the settings key it is written under and its value
// (an INTEGER or a BOOLEAN).
struct LegacySaveEntry {
    std::string key;
    kite::Value value;
};

// Lines longer than this cannot be entries of the old format; they are read
// to their end and come back empty (skipped).
constexpr size_t kMaxLegacyLineLength = 4096;

// Reads one line, without its terminator. False at the end of the file (or a
// read error) before any character; otherwise the line, possibly empty.
bool ReadLegacyLine(std::FILE* file, std::string& line);

// The key and the value around the line's first "="; both are left unchanged
// when the line has none.
void SplitLegacyLine(const std::string& line, std::string& key, std::string& value);

// The index a key names by its last character, when that is a digit.
bool ParseLegacyIndex(const std::string& key, int& index);

// The entry one line imports; false when it imports nothing.
bool ConvertLegacyLine(const std::string& line, LegacySaveEntry& entry);

// Every entry of the file, in file order (a key may come more than once).
std::vector<LegacySaveEntry> ReadLegacySave(std::FILE* file);

// Imports "game.dat" from the documents folder into the settings store (the
// path is logged). Keys the store already holds keep their values; of keys
// that come more than once the last line wins. No file, an empty file or
// unrecognised lines write nothing. Only a regular file of at most 64 KiB is
// read: anything else in its place (a FIFO, a device, a folder, a socket, a
// file of gigabytes) is named in one line and the game starts without it.
// Returns how many keys were written.
int ImportLegacySave();

// The files the game ships as they are (the advertising networks' settings
// in game/resources/), copied into the output folder beside the generated
// ones, so that one run of the generator gives a resource folder the game
// starts from without a missing file, wherever it is written.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Outputs.h"

namespace assetgen {

// Adds one output per file of `folder` (not names starting with '.'), in
// name order, each writing a copy of the file's bytes at the time it is
// written. `taken` holds the names the generator itself writes: a shipped
// file of one of those names would make two writers of one file, so it is
// refused. False, with a message in `error`, when the folder cannot be read
// or holds something other than files.
bool addShippedFiles(const std::string& folder, const std::set<std::string>& taken,
                     std::vector<OutputFile>& outputs, std::string* error);

} // namespace assetgen

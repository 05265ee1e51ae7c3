// The stand-alone output files (everything but the sprite sheets): each has
// its file name in the resource folder and a function that writes it there,
// independent of the others, so that they can be made in parallel.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct OutputFile {
    std::string name;
    std::function<bool(const std::string& path)> write;
};

// Play fields, loading, title and stage-menu pictures, cross-promotion
// posters and buttons, share pictures and the plain white texture.
void addPictures(std::vector<OutputFile>& outputs);
// When set, every full-screen picture is also written there as a PNG, so
// that people can look at it.
void setPicturePreviewFolder(const std::string& folder);
// The 38 sound effects (.caf).
void addSounds(std::vector<OutputFile>& outputs);
// The 11 music loops (.m4a).
void addMusic(std::vector<OutputFile>& outputs);

// The promoted titles' short names, by title number (1 to 12); an empty
// name has no poster (11 is never shown, 6 is this game). Poster files are
// "ad_" + name + ".pvr".
extern const char* const kPromotedTitles[13];

} // namespace assetgen

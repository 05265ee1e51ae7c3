#include "2d/FontCharMap.h"

#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Value.h"

namespace kite {

namespace {

float contentScale() {
    return Director::hasInstance() ? Director::getInstance()->getContentScaleFactor() : 1.0f;
}

const Value& entry(const ValueMap& dict, const char* key) {
    static const Value none;
    const auto it = dict.find(key);
    return it == dict.end() ? none : it->second;
}

} // namespace

bool readCharMapSpec(const std::string& plistFile, CharMapSpec& out) {
    FileUtils* files = FileUtils::getInstance();
    if (!files) return false;
    const std::string fullPath = files->fullPathForFilename(plistFile);
    // The list's folder; a list in the current folder finds its image there.
    const size_t slash = fullPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);

    const ValueMap dict = files->getValueMapFromFile(plistFile);
    const float scale = contentScale();
    out.imageFile = folder + entry(dict, "textureFilename").asString();
    out.itemWidth = static_cast<int>(static_cast<float>(entry(dict, "itemWidth").asInt()) / scale);
    out.itemHeight = static_cast<int>(static_cast<float>(entry(dict, "itemHeight").asInt()) / scale);
    out.firstChar = entry(dict, "firstChar").asInt();
    return true;
}

} // namespace kite

// XML property lists: parsing as a map and as a vector; whatever parses
// must write out and read back to the same text (the settings store and
// sprite sheets depend on that round trip).
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "FuzzSupport.h"
#include "platform/PropertyList.h"

namespace {

template <typename Container>
void roundTrip(const Container& parsed) {
    const std::string xml = kite::PropertyList::toXML(parsed);
    Container again;
    std::string error;
    bool ok;
    if constexpr (std::is_same_v<Container, kite::ValueMap>) {
        ok = kite::PropertyList::parseMap(xml.data(), xml.size(), again, error);
    } else {
        ok = kite::PropertyList::parseVector(xml.data(), xml.size(), again, error);
    }
    FUZZ_CHECK(ok);
    FUZZ_CHECK(kite::PropertyList::toXML(again) == xml);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    std::string error;

    kite::ValueMap map;
    if (kite::PropertyList::parseMap(bytes, size, map, error)) {
        roundTrip(map);
    } else {
        FUZZ_CHECK(map.empty() && !error.empty());
    }

    kite::ValueVector vector;
    error.clear();
    if (kite::PropertyList::parseVector(bytes, size, vector, error)) {
        roundTrip(vector);
    } else {
        FUZZ_CHECK(vector.empty() && !error.empty());
    }
    return 0;
}

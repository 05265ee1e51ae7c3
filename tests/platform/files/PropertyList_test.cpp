// XML property lists: the reading table (kinds, skipped kinds, integer
// truncation), nested round trips of every value kind, and malformed
// documents.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "platform/PropertyList.h"
#include "support/LogCapture.h"

using kite::Value;
using kite::ValueMap;
using kite::ValueVector;

namespace {

// Wraps a body in the XML declaration, the property-list DOCTYPE and a version 1.0 plist element,
// with the body on its own line, so that each test writes only the root value.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

// Reads leniently with parseMap and passes the error text back only when the caller asks for it;
// what lands in `out` is whatever parseMap left there, including on failure.
bool parse(const std::string& text, ValueMap& out, std::string* errorOut = nullptr) {
    std::string error;
    bool ok = kite::PropertyList::parseMap(text.data(), text.size(), out, error);
    if (errorOut) *errorOut = error;
    return ok;
}

// Writes the map with toXML and reads it back leniently. A failed read is a non-fatal expectation
// that prints the error and the written XML, and the returned map is then whatever parseMap left,
// so the caller's comparison fails as well.
ValueMap roundTrip(const ValueMap& map) {
    ValueMap back;
    std::string error;
    std::string xml = kite::PropertyList::toXML(map);
    EXPECT_TRUE(kite::PropertyList::parseMap(xml.data(), xml.size(), back, error)) << error << xml;
    return back;
}

} // namespace

TEST(PropertyList, ReadingMapsEachKindAndSkipsDatesAndData) {
    ValueMap m;
    ASSERT_TRUE(parse(plist("<dict>"
                            "<key>i</key><integer>7</integer>"
                            "<key>r</key><real>2.5</real>"
                            "<key>t</key><true/>"
                            "<key>f</key><false/>"
                            "<key>s</key><string>hero &amp; zombie</string>"
                            "<key>d</key><date>2014-01-01T00:00:00Z</date>"
                            "<key>b</key><data>AAEC</data>"
                            "</dict>"),
                      m));
    // Seven entries were written; the date and the data entries leave no key, which leaves five.
    EXPECT_EQ(m.size(), 5u);
    EXPECT_EQ(m["i"], Value(7));
    EXPECT_EQ(m["r"], Value(2.5));
    // The kind is checked on its own, beside the equality just above.
    EXPECT_EQ(m["r"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(m["t"], Value(true));
    EXPECT_EQ(m["f"], Value(false));
    EXPECT_EQ(m["s"], Value("hero & zombie"));
    EXPECT_EQ(m.count("d"), 0u);
    EXPECT_EQ(m.count("b"), 0u);
}

TEST(PropertyList, IntegersKeepTheirLow32Bits) {
    struct Case {
        const char* text;
        int value;
    };
    // Only the low 32 bits are kept, read as a signed int. For example, 4294967295 is 2^32 - 1, so
    // all 32 bits are set and it reads as -1; 2^31 reads as INT_MIN; -2^31 - 1 wraps to INT_MAX.
    // 2^64 + 1 still gives 1, so the reading does not stop at 64 bits. Surrounding spaces, a
    // leading "+" and a "0x" prefix are accepted by this lenient reading, which strict reading
    // refuses below.
    const Case cases[] = {
        {"4294967297", 1},               // 2^32 + 1
        {"4294967295", -1},
        {"2147483648", INT_MIN},
        {"-2147483649", INT_MAX},
        {"-1", -1},
        {"18446744073709551617", 1},     // 2^64 + 1
        {" 42 ", 42},
        {"+5", 5},
        {"0x10", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ValueMap m;
        ASSERT_TRUE(parse(plist(std::string("<dict><key>n</key><integer>") + c.text +
                                "</integer></dict>"),
                          m));
        EXPECT_EQ(m["n"], Value(c.value));
    }
}

// Each unreadable entry is dropped alone. A key followed by another key loses its own entry, and
// the second key takes the value that follows. A value with no key and a trailing key with no
// value are dropped, which leaves only "ok".
TEST(PropertyList, UnreadableNumbersAndStrayElementsAreLeftOut) {
    ValueMap m;
    ASSERT_TRUE(parse(plist("<dict>"
                            "<key>bad</key><integer>12abc</integer>"
                            "<key>empty</key><integer></integer>"
                            "<key>badreal</key><real>1.5x</real>"
                            "<key>nokey1</key><key>ok</key><string>yes</string>"
                            "<string>no key</string>"
                            "<key>last</key>"
                            "</dict>"),
                      m));
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ(m["ok"], Value("yes"));
}

TEST(PropertyList, EveryKindRoundTripsNested) {
    // A vector holding a map sits inside a map, which is itself a value of the outer map, so
    // nesting is checked both ways.
    ValueMap inner{{"deep", Value(ValueVector{Value(1), Value(ValueMap{{"x", Value(-3)}})})}};
    ValueMap map{
        {"int", Value(INT_MIN)},
        {"float", Value(1.5f)},
        {"double", Value(0.1)},
        {"big", Value(1e300)},
        {"true", Value(true)},
        {"false", Value(false)},
        {"text", Value("<&>\"' caf\xc3\xa9 \xe2\x9c\x93  two  spaces \n line")},
        {"empty text", Value("")},
        {"map", Value(inner)},
        {"empty map", Value(ValueMap{})},
        {"vector", Value(ValueVector{Value(1), Value("two"), Value(3.25), Value(false),
                                     Value(ValueVector{})})},
        {"none", Value()},
        {"byte", Value(static_cast<unsigned char>(9))},
        {"int keys", Value(kite::ValueMapIntKey{{1, Value(2)}})},
    };
    ValueMap back = roundTrip(map);

    ValueMap expected = map;
    // A written float reads back as a real; kinds without a property-list
    // form are left out with their keys.
    expected["float"] = Value(1.5);
    expected.erase("none");
    expected.erase("byte");
    expected.erase("int keys");
    EXPECT_EQ(back, expected);
}

// XML readers turn carriage returns into line feeds and drop text that is
// only white space; strings and keys must come back as they were written.
TEST(PropertyList, StringsAndKeysKeepEveryWhiteSpaceCharacter) {
    // Each text is written both as a value and as a key, so white space is checked in both places.
    const std::string texts[] = {" ", "  ", "\t", "\n", " \r\n ", "\r", "a\r\nb\rc", " lead", "trail\t",
                                 "<&> \r"};
    ValueMap map;
    for (const std::string& text : texts) {
        // The key's number is the map's size before this step; each pass adds two entries. For
        // example, pass one stores "value 0" -> " " and then " " -> 2.
        map["value " + std::to_string(map.size())] = Value(text);
        map[text] = Value(static_cast<int>(map.size()));
    }
    EXPECT_EQ(roundTrip(map), map);
}

// References are resolved by the reader itself, every one of them (the XML
// parser would end a text at a reference to NUL and drop one to no
// character at all, silently). An "&" that starts no reference stays as
// written.
TEST(PropertyList, ReferencesAreResolved) {
    struct Case {
        const char* written;
        std::string read;
    };
    // Case two covers decimal, hexadecimal with "x" or "X", and leading zeros. Case three covers
    // two-, three- and four-byte UTF-8 results. Case four is the highest code point. In case five,
    // an unknown name, empty digits or a digit run broken by a letter leaves the text exactly as
    // written.
    const Case cases[] = {
        {"a&amp;b&lt;&gt;&quot;&apos;", "a&b<>\"'"},
        {"&#65;&#x42;&#X43;&#0000068;", "ABCD"},
        {"&#xE9;&#x20AC;&#x1F600;", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
        {"&bogus; &#; &#x; &#12a; & x", "&bogus; &#; &#x; &#12a; & x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        ValueMap m;
        // The same reference is read once in a string and once in a key.
        ASSERT_TRUE(parse(plist(std::string("<dict><key>k</key><string>") + c.written + "</string></dict>"), m));
        EXPECT_EQ(m["k"].asString(), c.read);
        ValueMap keyed;
        ASSERT_TRUE(parse(plist(std::string("<dict><key>") + c.written + "</key><true/></dict>"), keyed));
        ASSERT_EQ(keyed.size(), 1u);
        EXPECT_EQ(keyed.begin()->first, c.read);
    }
}

// A reference to NUL or to no character at all would put a NUL in a text,
// which no property list can hold and the writer would cut short (a second
// key "t&#0;" written as another "t"). Its entry is left out (a key with
// its value, an array's element), with a log line, by every reading,
// lenient or strict; the rest stays, and what was read writes and reads
// back the same.
TEST(PropertyList, AKeyOrTextWithAReferenceToNoCharacterIsLeftOutWithItsEntry) {
    // The forms are zero written three ways, a decimal value past 32 bits, a code point past
    // U+10FFFF, and a surrogate.
    const char* const references[] = {"&#0;", "&#x0;", "&#00;", "&#4294967297;", "&#x110000;", "&#xD800;"};
    for (const char* reference : references) {
        SCOPED_TRACE(reference);
        const std::string r = reference;
        // The reference appears four times: in the second key "t", inside the text of "s", in an
        // array element, and in the inner dictionary's key. That is why the log counts 4 and only
        // these entries vanish while the first "t" keeps 2.
        const std::string document =
            plist("<dict><key>t</key><integer>2</integer><key>t" + r + "</key><string></string>"
                  "<key>s</key><string>a" + r + "b</string>"
                  "<key>list</key><array><string>x</string><string>" + r + "</string><integer>3</integer></array>"
                  "<key>inner</key><dict><key>k" + r + "</key><true/><key>kept</key><false/></dict></dict>");
        const ValueMap expected{{"t", Value(2)},
                                {"list", Value(ValueVector{Value("x"), Value(3)})},
                                {"inner", Value(ValueMap{{"kept", Value(false)}})}};
        // The lenient and strict readers must drop the same entries.
        for (bool strict : {false, true}) {
            SCOPED_TRACE(strict ? "strict" : "lenient");
            kitetest::LogCapture log;
            ValueMap read;
            std::string error;
            const bool ok = strict ? kite::PropertyList::parseMapStrictly(document.data(), document.size(), read, error)
                                   : kite::PropertyList::parseMap(document.data(), document.size(), read, error);
            ASSERT_TRUE(ok) << error;
            EXPECT_EQ(read, expected);
            EXPECT_TRUE(log.contains("left out 4 entries whose key or text holds a NUL"));
            // Written and read again, it stays what was read.
            EXPECT_EQ(roundTrip(read), read);
        }
        // A vector at the root drops its element the same way.
        ValueVector vector;
        std::string error;
        const std::string array = plist("<array><string>a</string><string>" + r + "</string></array>");
        ASSERT_TRUE(kite::PropertyList::parseVector(array.data(), array.size(), vector, error)) << error;
        EXPECT_EQ(vector, ValueVector{Value("a")});
    }
}

// What the writer writes reads back strictly; what it never writes does not
// (the settings store's cases are in its own tests).
TEST(PropertyList, WrittenDocumentsReadStrictlyAndOthersDoNot) {
    // This includes an INT_MIN, a real with no exact binary form, a text with a carriage return
    // and markup characters, a text of spaces only, and an empty nested vector: each written form
    // must pass the strict reader.
    ValueMap map{{"int", Value(INT_MIN)},  {"real", Value(0.1)},       {"yes", Value(true)},
                 {"no", Value(false)},     {"text", Value(" <&>\r ")}, {"blank", Value("  ")},
                 {"map", Value(ValueMap{{"v", Value(ValueVector{Value(1), Value("x"), Value(ValueVector{})})}})}};
    const std::string xml = kite::PropertyList::toXML(map);
    ValueMap back;
    std::string error;
    ASSERT_TRUE(kite::PropertyList::parseMapStrictly(xml.data(), xml.size(), back, error)) << error;
    EXPECT_EQ(back, map);

    // Each body reads leniently but holds something the writer never emits: a date, CDATA in place
    // of a value, CDATA inside a string, a hexadecimal integer, a value without a key, and bare
    // text inside an array.
    const char* others[] = {
        "<dict><key>d</key><date>2014-01-01T00:00:00Z</date></dict>",
        "<dict><key>a</key><![CDATA[x]]><integer>1</integer></dict>",
        "<dict><key>a</key><string>x<![CDATA[y]]></string></dict>",
        "<dict><key>a</key><integer>0x10</integer></dict>",
        "<dict><key>a</key><false/><true/></dict>",
        "<dict><key>a</key><array>1<integer>1</integer></array></dict>",
    };
    for (const char* body : others) {
        SCOPED_TRACE(body);
        ValueMap lenient;
        EXPECT_TRUE(parse(plist(body), lenient));
        // The stale entry shows that a strict failure empties the output map instead of leaving
        // earlier content.
        ValueMap strict{{"stale", Value(1)}};
        const std::string text = plist(body);
        EXPECT_FALSE(kite::PropertyList::parseMapStrictly(text.data(), text.size(), strict, error));
        EXPECT_TRUE(strict.empty());
        EXPECT_NE(error.find("never written"), std::string::npos) << error;
    }
}

TEST(PropertyList, RealsRoundTripExactlyIncludingSpecialValues) {
    // The values are a third (all digits needed), the smallest subnormal, both infinities, a
    // float, and NaN. NaN never compares equal, so it is checked with isnan.
    ValueMap map{{"third", Value(1.0 / 3.0)},
                 {"tiny", Value(5e-324)},
                 {"neg", Value(-2.0)},
                 {"inf", Value(HUGE_VAL)},
                 {"ninf", Value(-HUGE_VAL)},
                 {"float", Value(0.1f)},
                 {"nan", Value(std::nan(""))}};
    ValueMap back = roundTrip(map);
    EXPECT_EQ(back["third"], Value(1.0 / 3.0));
    EXPECT_EQ(back["tiny"], Value(5e-324));
    EXPECT_EQ(back["neg"], Value(-2.0));
    EXPECT_EQ(back["inf"], Value(HUGE_VAL));
    EXPECT_EQ(back["ninf"], Value(-HUGE_VAL));
    // The float reads back as a double, so it is narrowed again before comparing.
    EXPECT_EQ(static_cast<float>(back["float"].asDouble()), 0.1f);
    EXPECT_TRUE(std::isnan(back["nan"].asDouble()));
}

TEST(PropertyList, VectorsAtTheRoot) {
    ValueVector v{Value(1), Value("a"), Value(ValueMap{{"k", Value(true)}})};
    std::string xml = kite::PropertyList::toXML(v);
    ValueVector back;
    std::string error;
    ASSERT_TRUE(kite::PropertyList::parseVector(xml.data(), xml.size(), back, error)) << error;
    EXPECT_EQ(back, v);

    ValueMap notAMap;
    // The same document read as a map must fail, and its reason must say the root is not a
    // dictionary.
    EXPECT_FALSE(parse(xml, notAMap, &error));
    EXPECT_NE(error.find("not a dictionary"), std::string::npos);
}

TEST(PropertyList, ABareDictionaryWithoutPlistElementIsAccepted) {
    ValueMap m;
    // No XML declaration or plist wrapper is needed when the root is a dict.
    ASSERT_TRUE(parse("<dict><key>a</key><integer>1</integer></dict>", m));
    EXPECT_EQ(m["a"], Value(1));
}

TEST(PropertyList, MalformedDocumentsFailWithAReason) {
    // The documents are: empty, not XML, a dict never closed, a plist with no value, a declaration
    // alone, and a short run of binary bytes.
    const char* documents[] = {
        "",
        "not xml at all",
        "<plist><dict><key>a</key><integer>1</integer></plist>",
        "<plist></plist>",
        "<?xml version=\"1.0\"?>",
        "\x89PNG\r\n\x1a\n",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        // The stale entry shows that a failed parse leaves the map empty.
        ValueMap m{{"stale", Value(1)}};
        std::string error;
        EXPECT_FALSE(parse(text, m, &error));
        EXPECT_TRUE(m.empty());
        EXPECT_FALSE(error.empty());
    }
}

// Nesting is bounded by the XML parser, so a hostile document cannot make
// the reader recurse without end; ordinary depths read as they are.
TEST(PropertyList, DeepNestingIsReadUpToALimit) {
    // Builds `depth` nested arrays around a single integer under key "a".
    auto nested = [](int depth) {
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
            open += "<array>";
            close += "</array>";
        }
        return plist("<dict><key>a</key>" + open + "<integer>1</integer>" + close + "</dict>");
    };
    ValueMap m;
    std::string error;
    ASSERT_TRUE(parse(nested(40), m, &error)) << error;
    const kite::Value* v = &m["a"];
    // Descends one array per level; each must hold exactly one element, and the integer 1 must be
    // at the bottom.
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(v->getType(), Value::Type::VECTOR) << i;
        ASSERT_EQ(v->asValueVector().size(), 1u) << i;
        v = &v->asValueVector()[0];
    }
    EXPECT_EQ(*v, Value(1));

    m = ValueMap{{"stale", Value(1)}};
    // A depth of 100000 must fail with a reason and an emptied map, not exhaust the stack.
    EXPECT_FALSE(parse(nested(100000), m, &error));
    EXPECT_TRUE(m.empty());
    EXPECT_FALSE(error.empty());
}

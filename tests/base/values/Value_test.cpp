// kite::Value: lenient conversions, deep copy and move, container access and
// the description dump.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "base/Value.h"

using kite::Value;
using kite::ValueMap;
using kite::ValueMapIntKey;
using kite::ValueVector;
using Type = kite::Value::Type;

namespace {

// Marks a row whose text form is too long to spell out.
const std::string kNotChecked = "<not checked>";

// One row per source value: what each scalar view must give.
struct ConversionCase {
    const char* name;
    Value value;
    Type type;
    int asInt;
    float asFloat;
    double asDouble;
    bool asBool;
    std::string asString;
};

// asInt truncates toward zero and clamps to int's range; strings are read with the engine's atof
// rules, seven fraction digits at most; containers and NONE give zero and false; floats print
// seven fraction digits and doubles sixteen, as "-2.7000000000000002" shows.
std::vector<ConversionCase> conversionCases() {
    // NaN never equals itself, so the row for it is checked with isnan instead of equality.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // asBool is false only for NONE, zero numbers, false, containers and the exact strings "0" and
    // "false"; "False", "0.0" and "" are true, and so is NaN.
    return {
        {"none", Value(), Type::NONE, 0, 0.0f, 0.0, false, ""},
        {"byte", Value(static_cast<unsigned char>('A')), Type::BYTE, 65, 65.0f, 65.0, true, "A"},
        {"byte zero", Value(static_cast<unsigned char>(0)), Type::BYTE, 0, 0.0f, 0.0, false, std::string(1, '\0')},
        {"int", Value(42), Type::INTEGER, 42, 42.0f, 42.0, true, "42"},
        {"negative int", Value(-5), Type::INTEGER, -5, -5.0f, -5.0, true, "-5"},
        {"int zero", Value(0), Type::INTEGER, 0, 0.0f, 0.0, false, "0"},
        {"float", Value(2.5f), Type::FLOAT, 2, 2.5f, 2.5, true, "2.5000000"},
        {"negative float truncates", Value(-2.7f), Type::FLOAT, -2, -2.7f, static_cast<double>(-2.7f), true,
         "-2.7000000"},
        {"float zero", Value(0.0f), Type::FLOAT, 0, 0.0f, 0.0, false, "0.0000000"},
        {"double", Value(2.5), Type::DOUBLE, 2, 2.5f, 2.5, true, "2.5000000000000000"},
        {"double tenth", Value(0.1), Type::DOUBLE, 0, 0.1f, 0.1, true, "0.1000000000000000"},
        {"double -2.7", Value(-2.7), Type::DOUBLE, -2, -2.7f, -2.7, true, "-2.7000000000000002"},
        {"double above int range clamps", Value(1e20), Type::DOUBLE, INT_MAX, 1e20f, 1e20, true,
         "100000000000000000000.0000000000000000"},
        {"double below int range clamps", Value(-1e20), Type::DOUBLE, INT_MIN, -1e20f, -1e20, true,
         "-100000000000000000000.0000000000000000"},
        {"double above float range", Value(1e300), Type::DOUBLE, INT_MAX, HUGE_VALF, 1e300, true,
         kNotChecked},
        {"bool true", Value(true), Type::BOOLEAN, 1, 1.0f, 1.0, true, "true"},
        {"bool false", Value(false), Type::BOOLEAN, 0, 0.0f, 0.0, false, "false"},
        {"string number", Value("12"), Type::STRING, 12, 12.0f, 12.0, true, "12"},
        {"string number then letters", Value("12abc"), Type::STRING, 12, 12.0f, 12.0, true, "12abc"},
        {"string letters", Value("abc"), Type::STRING, 0, 0.0f, 0.0, true, "abc"},
        {"string with blanks and sign", Value("  -7.5"), Type::STRING, -7, -7.5f, -7.5, true, "  -7.5"},
        {"string long fraction", Value("0.123456789"), Type::STRING, 0, 0.1234567f, 0.1234567, true,
         "0.123456789"},
        {"string exponent", Value("2.5e3"), Type::STRING, 2, 2500.0f, 2500.0, true, "2.5e3"},
        {"string beyond int range clamps", Value("99999999999"), Type::STRING, INT_MAX, 99999999999.0f,
         99999999999.0, true, "99999999999"},
        {"string below int range clamps", Value("-99999999999"), Type::STRING, INT_MIN, -99999999999.0f,
         -99999999999.0, true, "-99999999999"},
        {"string zero", Value("0"), Type::STRING, 0, 0.0f, 0.0, false, "0"},
        {"string false", Value("false"), Type::STRING, 0, 0.0f, 0.0, false, "false"},
        {"string False", Value("False"), Type::STRING, 0, 0.0f, 0.0, true, "False"},
        {"string 0.0 is true", Value("0.0"), Type::STRING, 0, 0.0f, 0.0, true, "0.0"},
        {"empty string", Value(""), Type::STRING, 0, 0.0f, 0.0, true, ""},
        {"null C string", Value(static_cast<const char*>(nullptr)), Type::STRING, 0, 0.0f, 0.0, true, ""},
        {"vector", Value(ValueVector{Value(1)}), Type::VECTOR, 0, 0.0f, 0.0, false, ""},
        {"map", Value(ValueMap{{"k", Value(1)}}), Type::MAP, 0, 0.0f, 0.0, false, ""},
        {"int key map", Value(ValueMapIntKey{{3, Value(1)}}), Type::INT_KEY_MAP, 0, 0.0f, 0.0, false, ""},
        {"nan double", Value(nan), Type::DOUBLE, 0, std::numeric_limits<float>::quiet_NaN(), nan, true, "nan"},
    };
}

} // namespace

TEST(ValueConversion, EveryKindAnswersEveryScalarView) {
    for (const ConversionCase& c : conversionCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.getType(), c.type);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        // EXPECT_EQ would fail here even when both sides are NaN.
        if (std::isnan(c.asDouble)) {
            EXPECT_TRUE(std::isnan(c.value.asFloat()));
            EXPECT_TRUE(std::isnan(c.value.asDouble()));
        } else {
            EXPECT_EQ(c.value.asFloat(), c.asFloat);
            EXPECT_EQ(c.value.asDouble(), c.asDouble);
        }
        EXPECT_EQ(c.value.asBool(), c.asBool);
        // Rows marked kNotChecked skip only the text view.
        if (c.asString != kNotChecked) {
            EXPECT_EQ(c.value.asString(), c.asString);
        }
    }
}

// asByte keeps the low eight bits of asInt: 300 gives 44, -1 gives 255 and 3.9 gives 3.
TEST(ValueConversion, ByteViewIsTheLowEightBitsOfTheIntView) {
    EXPECT_EQ(Value(static_cast<unsigned char>(200)).asByte(), 200);
    EXPECT_EQ(Value(300).asByte(), 300 & 0xFF);
    EXPECT_EQ(Value(-1).asByte(), 255);
    EXPECT_EQ(Value("65").asByte(), 65);
    EXPECT_EQ(Value(3.9).asByte(), 3);
    EXPECT_EQ(Value(true).asByte(), 1);
    EXPECT_EQ(Value(ValueVector{}).asByte(), 0);
}

TEST(ValueConversion, StringKeepsEmbeddedZeroBytes) {
    // The explicit length keeps the zero in the string, and both the copying and the moving
    // constructor must keep all three bytes.
    const std::string text("a\0b", 3);
    EXPECT_EQ(Value(text).asString(), text);
    std::string moved = text;
    EXPECT_EQ(Value(std::move(moved)).asString(), text);
}

TEST(ValueCopy, CopyIsDeepAcrossNestedContainers) {
    ValueMap inner{{"n", Value(1)}};
    ValueVector items{Value(inner), Value("x")};
    Value original(ValueMap{{"items", Value(items)}});

    // Equality compares contents all the way down, so a deep copy compares equal.
    Value copy(original);
    ASSERT_EQ(copy, original);

    // Changing the original's innermost value leaves the copy alone.
    original.asValueMap()["items"].asValueVector()[0].asValueMap()["n"] = Value(2);
    // The original's vector grows to three while the copy stays at two.
    original.asValueMap()["items"].asValueVector().push_back(Value(true));
    EXPECT_EQ(copy.asValueMap().at("items").asValueVector().at(0).asValueMap().at("n").asInt(), 1);
    EXPECT_EQ(copy.asValueMap().at("items").asValueVector().size(), 2u);
    EXPECT_NE(copy, original);
}

TEST(ValueCopy, AssignmentReplacesAnyKindWithAnyKind) {
    const Value samples[] = {
        Value(),
        Value(static_cast<unsigned char>(7)),
        Value(-3),
        Value(1.5f),
        Value(2.25),
        Value(true),
        Value("text"),
        Value(ValueVector{Value(1), Value("two")}),
        Value(ValueMap{{"a", Value(1)}}),
        Value(ValueMapIntKey{{5, Value("five")}}),
    };
    // Every ordered pair of the ten kinds is run, including each kind onto itself, so every path
    // that drops old content and builds new content is taken.
    for (const Value& from : samples) {
        for (const Value& to : samples) {
            Value target(to);
            target = from;
            EXPECT_EQ(target, from) << static_cast<int>(to.getType()) << " <- " << static_cast<int>(from.getType());
            EXPECT_EQ(target.getType(), from.getType());
        }
    }
}

TEST(ValueCopy, SelfAssignmentKeepsTheValue) {
    Value v(ValueVector{Value("keep")});
    // Assigning through an alias is self-assignment and must not free the vector before copying
    // it.
    const Value& alias = v;
    v = alias;
    ASSERT_EQ(v.getType(), Type::VECTOR);
    EXPECT_EQ(v.asValueVector().at(0).asString(), "keep");
    Value& sameValue = v;
    // Moving a value onto itself must not leave it empty.
    v = std::move(sameValue);
    EXPECT_EQ(v.asValueVector().at(0).asString(), "keep");
}

// Unwrapping a value to one of its own elements: the element must be read
// before the container that holds it is freed.
TEST(ValueCopy, AssigningAnElementOfTheValueToItKeepsTheElement) {
    const Value child(ValueMap{{"x", Value(1)}});
    struct Case {
        const char* name;
        Value whole;
        Value expected;
        // Returns a reference into the value's own container, so the assignment below reads from
        // storage it is about to replace.
        Value& (*element)(Value&);
    };
    Case cases[] = {
        {"string in a vector", Value(ValueVector{Value("inner"), Value(2)}), Value("inner"),
         [](Value& v) -> Value& { return v.asValueVector()[0]; }},
        {"vector in a vector", Value(ValueVector{Value(ValueVector{Value(7)}), Value(2)}),
         Value(ValueVector{Value(7)}), [](Value& v) -> Value& { return v.asValueVector()[0]; }},
        {"map in a map", Value(ValueMap{{"child", child}, {"other", Value(3)}}), child,
         [](Value& v) -> Value& { return v.asValueMap()["child"]; }},
        {"number in an integer-key map", Value(ValueMapIntKey{{4, Value(2.5)}}), Value(2.5),
         [](Value& v) -> Value& { return v.asIntKeyMap()[4]; }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value copied(c.whole);
        // The element has to be copied out before copied's container is freed; otherwise the
        // assignment reads freed memory.
        copied = c.element(copied);
        EXPECT_EQ(copied, c.expected);

        Value moved(c.whole);
        // The same holds for move: the element is taken before its container goes away.
        moved = std::move(c.element(moved));
        EXPECT_EQ(moved, c.expected);
    }
}

TEST(ValueCopy, MoveHandsOverTheContainerAndLeavesSourceNone) {
    Value source(ValueVector{Value(1), Value(2)});
    // The address of the held vector; finding it again after each move shows the container was
    // handed over rather than copied.
    const ValueVector* held = &source.asValueVector();

    Value moved(std::move(source));
    EXPECT_EQ(source.getType(), Type::NONE);
    EXPECT_EQ(&moved.asValueVector(), held);

    Value assigned("old text");
    assigned = std::move(moved);
    EXPECT_EQ(moved.getType(), Type::NONE);
    EXPECT_EQ(&assigned.asValueVector(), held);
    EXPECT_EQ(assigned.asValueVector().size(), 2u);
}

TEST(ValueCopy, MovingAContainerInTakesItsElements) {
    ValueMap m{{"a", Value(1)}, {"b", Value("x")}};
    Value v(std::move(m));
    EXPECT_EQ(v.asValueMap().size(), 2u);
    EXPECT_EQ(v.asValueMap().at("b").asString(), "x");
}

TEST(ValueReset, ResetToTheSameKindKeepsContentsAndOtherwiseEmpties) {
    Value v(ValueVector{Value(1)});
    // Resetting to the kind already held keeps the contents, while a different kind starts empty
    // or zero.
    v.reset(Type::VECTOR);
    EXPECT_EQ(v.asValueVector().size(), 1u);

    v.reset(Type::MAP);
    EXPECT_EQ(v.getType(), Type::MAP);
    EXPECT_TRUE(v.asValueMap().empty());

    v.reset(Type::STRING);
    EXPECT_EQ(v.asString(), "");
    v.reset(Type::DOUBLE);
    EXPECT_EQ(v.asDouble(), 0.0);
    v.reset(Type::INT_KEY_MAP);
    EXPECT_TRUE(v.asIntKeyMap().empty());

    v.clear();
    EXPECT_TRUE(v.isNull());
}

TEST(ValueContainers, ReadOnlyAccessOfAnotherKindGivesTheSharedEmptyConstants) {
    const Value number(5);
    // Read-only access to another kind returns the shared constants themselves, as the equal
    // addresses show.
    EXPECT_EQ(&number.asValueVector(), &kite::ValueVectorNull);
    EXPECT_EQ(&number.asValueMap(), &kite::ValueMapNull);
    EXPECT_EQ(&number.asIntKeyMap(), &kite::ValueMapIntKeyNull);
    EXPECT_EQ(&Value::Null.asValueMap(), &kite::ValueMapNull);
}

TEST(ValueContainers, MutableAccessOfAnotherKindNeverAltersTheValue) {
    Value text("abc");
    // Mutable access to another kind hands out a scratch container, so these writes change neither
    // the kind nor the text.
    text.asValueVector().push_back(Value(1));
    text.asValueMap()["k"] = Value(2);
    text.asIntKeyMap()[1] = Value(3);
    EXPECT_EQ(text.getType(), Type::STRING);
    EXPECT_EQ(text.asString(), "abc");

    // Writes to the scratch container do not leak into the next caller.
    Value other(1);
    // The scratch containers and the shared constants come back empty, so earlier writes do not
    // reach later callers.
    EXPECT_TRUE(other.asValueVector().empty());
    EXPECT_TRUE(other.asValueMap().empty());
    EXPECT_TRUE(other.asIntKeyMap().empty());
    EXPECT_TRUE(kite::ValueVectorNull.empty());
    EXPECT_TRUE(kite::ValueMapNull.empty());
}

TEST(ValueEquality, ComparesKindAndContents) {
    EXPECT_EQ(Value(), Value::Null);
    // The kind takes part in equality, so int 1 differs from double 1.0 and from true.
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_EQ(Value("a"), Value(std::string("a")));
    EXPECT_NE(Value(ValueVector{Value(1)}), Value(ValueVector{Value(2)}));
    EXPECT_EQ(Value(ValueMapIntKey{{1, Value("x")}}), Value(ValueMapIntKey{{1, Value("x")}}));
}

TEST(ValueDescription, DumpsScalarsAndNestedContainersWithTabs) {
    struct Case {
        const char* name;
        Value value;
        std::string expected;
    };
    // Every description starts and ends with a newline; containers put each element on its own
    // line, one tab deeper per level, vectors as "index: value" in brackets and maps as "key:
    // value" in braces, and a nested container opens on a new line after "key: ".
    const Case cases[] = {
        {"null", Value::Null, "\n\n"},
        {"int", Value(-5), "\n-5\n"},
        {"float", Value(2.5f), "\n2.5000000\n"},
        {"string", Value("a"), "\na\n"},
        {"flat vector", Value(ValueVector{Value(1), Value("a")}), "\n[\n\t0: 1\n\t1: a\n]\n"},
        {"empty vector", Value(ValueVector{}), "\n[\n]\n"},
        {"map", Value(ValueMap{{"key", Value(true)}}), "\n{\n\tkey: true\n}\n"},
        {"int key map", Value(ValueMapIntKey{{7, Value("seven")}}), "\n{\n\t7: seven\n}\n"},
        {"vector in vector",
         Value(ValueVector{Value(ValueVector{Value(1)}), Value(2)}),
         "\n[\n\t0: \n\t[\n\t\t0: 1\n\t]\n\t1: 2\n]\n"},
        {"map in vector in map",
         Value(ValueMap{{"list", Value(ValueVector{Value(ValueMap{{"x", Value(0.5)}})})}}),
         "\n{\n\tlist: \n\t[\n\t\t0: \n\t\t{\n\t\t\tx: 0.5000000000000000\n\t\t}\n\t]\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.getDescription(), c.expected);
    }
}

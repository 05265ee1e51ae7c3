// kite::ObjectFactory: registration by static TypeInfo objects, first
// registration wins, creation by name.
#include <gtest/gtest.h>

#include "base/ObjectFactory.h"
#include "support/TrackedRef.h"

using kite::ObjectFactory;
using kitetest::TrackedRef;

namespace {

// Each factory function returns a new object with one reference owned by the caller; the tag shows
// which function built it.
kite::Ref* makeOne() {
    return new TrackedRef(1);
}
kite::Ref* makeTwo() {
    return new TrackedRef(2);
}

// Registers before main runs, as the engine's widgets do.
const ObjectFactory::TypeInfo s_startupRegistration("StartupType", &makeOne);

// Releases the created object after reading its tag, so no test leaves objects behind; -1 marks
// null or an object that is not a TrackedRef.
int tagOf(kite::Ref* object) {
    auto* tracked = dynamic_cast<TrackedRef*>(object);
    int tag = tracked ? tracked->tag() : -1;
    if (object) object->release();
    return tag;
}

} // namespace

TEST(ObjectFactory, StaticRegistrationMadeBeforeMainIsAvailable) {
    ObjectFactory* factory = ObjectFactory::getInstance();
    ASSERT_NE(factory, nullptr);
    // Every call returns the same instance.
    EXPECT_EQ(factory, ObjectFactory::getInstance());
    EXPECT_TRUE(factory->isRegistered("StartupType"));
    EXPECT_EQ(tagOf(factory->createObject("StartupType")), 1);
}

TEST(ObjectFactory, FirstRegistrationOfANameWins) {
    ObjectFactory::TypeInfo first("FirstWins", &makeOne);
    // Both constructors register, but the second use of the name is ignored, so creation still
    // goes through makeOne and gives tag 1.
    ObjectFactory::TypeInfo second("FirstWins", &makeTwo);
    EXPECT_EQ(tagOf(ObjectFactory::getInstance()->createObject("FirstWins")), 1);

    // A default TypeInfo filled in field by field and handed to registerType works like the
    // constructor form.
    ObjectFactory::TypeInfo manual;
    manual._class = "Manual";
    manual._func = [] { return static_cast<kite::Ref*>(new TrackedRef(3)); };
    ObjectFactory::getInstance()->registerType(manual);
    EXPECT_EQ(tagOf(ObjectFactory::getInstance()->createObject("Manual")), 3);
}

TEST(ObjectFactory, UnknownNameGivesNull) {
    EXPECT_FALSE(ObjectFactory::getInstance()->isRegistered("NoSuchType"));
    // An unknown name gives null instead of an object.
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("NoSuchType"), nullptr);
}

// Finding children by name pattern: direct children, head/tail paths, the
// recursive "//" form, the trailing "/.." form, stopping, invalid patterns,
// and callbacks that change the tree.
#include <gtest/gtest.h>

#include "2d/Node.h"
#include "NodeProbe.h"
#include "support/LogCapture.h"

using kite::Node;
using kitetest::NodeTest;

namespace {

// root
//   enemy1
//     head
//     arm
//   hero
//     enemy3
//       head
//   enemy2
//     head
class SearchTest : public NodeTest {
protected:
    void SetUp() override {
        root = named("root");
        Node* enemy1 = add(root, "enemy1");
        add(enemy1, "head");
        add(enemy1, "arm");
        Node* hero = add(root, "hero");
        Node* enemy3 = add(hero, "enemy3");
        add(enemy3, "head");
        Node* enemy2 = add(root, "enemy2");
        add(enemy2, "head");
    }

    static Node* named(const std::string& name) {
        Node* n = Node::create();
        n->setName(name);
        return n;
    }
    static Node* add(Node* parent, const std::string& name) {
        Node* n = named(name);
        parent->addChild(n);
        return n;
    }

    // "parent/name" of every node offered, in order.
    std::vector<std::string> find(const std::string& pattern) {
        std::vector<std::string> out;
        root->enumerateChildren(pattern, [&](Node* n) {
            out.push_back(n->getParent()->getName() + "/" + n->getName());
            return false;
        });
        return out;
    }

    Node* root = nullptr;
};

using Found = std::vector<std::string>;

} // namespace

TEST_F(SearchTest, PatternsSelectTheDocumentedNodes) {
    const struct {
        const char* pattern;
        Found expected;
    } cases[] = {
        {"enemy[0-9]", {"root/enemy1", "root/enemy2"}},
        {"enemy", {}},  // a full match is needed: "enemy" does not match "enemy1"
        {"hero", {"root/hero"}},
        {"enemy[0-9]/head", {"enemy1/head", "enemy2/head"}},
        {"enemy1/.*", {"enemy1/head", "enemy1/arm"}},
        {".*/.*/head", {"enemy3/head"}},
        // Recursive: the node's matches first, then child by child below.
        {"//enemy[0-9]", {"root/enemy1", "root/enemy2", "hero/enemy3"}},
        {"//head", {"enemy1/head", "enemy3/head", "enemy2/head"}},
        {"//enemy[0-9]/head", {"enemy1/head", "enemy2/head", "enemy3/head"}},
        // Trailing "/..": "[[:alnum:]]+/" is put in front of the rest.
        {"head/..", {"enemy1/head", "enemy2/head"}},
        {"//enemy3/..", {"hero/enemy3"}},
        // One or two characters: used whole, direct children only.
        {"..", {}},
        {"h.", {}},
        {".*", {"root/enemy1", "root/hero", "root/enemy2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(find(c.pattern), c.expected);
    }
}

TEST_F(SearchTest, CallbackReturningTrueStopsEverything) {
    std::vector<std::string> seen;
    root->enumerateChildren("//head", [&](Node* n) {
        seen.push_back(n->getParent()->getName());
        return seen.size() == 2;
    });
    EXPECT_EQ(seen, (Found{"enemy1", "enemy3"}));
}

TEST_F(SearchTest, InvalidPatternMatchesNothingAndLogs) {
    for (const char* bad : {"enemy[", "(head", "//a/(b", "hero/*"}) {
        SCOPED_TRACE(bad);
        kitetest::LogCapture capture;
        int calls = 0;
        root->enumerateChildren(bad, [&](Node*) {
            ++calls;
            return false;
        });
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(capture.contains("invalid pattern"));
    }
}

TEST_F(SearchTest, CallbackMayRemoveWhatItFinds) {
    std::vector<std::string> removed;
    root->enumerateChildren("//enemy[0-9]", [&](Node* n) {
        removed.push_back(n->getName());
        n->removeFromParent();
        return false;
    });
    EXPECT_EQ(removed, (Found{"enemy1", "enemy2", "enemy3"}));
    EXPECT_TRUE(find("//enemy[0-9]").empty());
    EXPECT_EQ(find("//head"), Found{}) << "every head was under a removed enemy";
    EXPECT_EQ(find(".*"), Found{"root/hero"});
}

TEST_F(SearchTest, NamesAreFoundByExactName) {
    Node* hero = root->getChildByName("hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getChildByName("enemy3")->getName(), "enemy3");
    EXPECT_EQ(root->getChildByName("enemy3"), nullptr) << "direct children only";
    root->removeChildByName("hero");
    EXPECT_EQ(root->getChildByName("hero"), nullptr);
}

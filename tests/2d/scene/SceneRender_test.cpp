// A scene's cameras: joining and leaving the camera list with the lifecycle,
// the per-camera render passes and their order, camera masks, and the
// projection each pass loads.
#include <gtest/gtest.h>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "2d/node/NodeProbe.h"
#include "base/Director.h"

using kite::Camera;
using kite::Mat4;
using kite::Node;
using kite::Scene;
using kitetest::NodeTest;
using kitetest::ProbeNode;

namespace {

using Cameras = std::vector<const Camera*>;

// Each scene made here is retained so that it outlives drainPool calls. Tests enter scenes with
// onEnter and may leave them running, which is why TearDown exits those scenes before releasing
// them.
class SceneTest : public NodeTest {
protected:
    // A scene kept by the test (released in TearDown, after an exit when it
    // still runs).
    Scene* makeScene() {
        Scene* scene = Scene::create();
        scene->retain();
        _scenes.push_back(scene);
        return scene;
    }

    void TearDown() override {
        for (Scene* scene : _scenes) {
            // The exit comes before the release so that a running scene has left the running state
            // before its last reference goes.
            if (scene->isRunning()) scene->onExit();
            scene->release();
        }
        _scenes.clear();
        // The base teardown runs only after every kept scene has been handled.
        NodeTest::TearDown();
    }

private:
    std::vector<Scene*> _scenes;
};

// A camera with its own flag, added to a running scene so that it joins.
Camera* addCamera(Scene* scene, uint16_t flag) {
    Camera* camera = Camera::create();
    camera->setCameraFlag(flag);
    scene->addChild(camera);
    return camera;
}

} // namespace

// A new scene has exactly one child, its default camera with FLAG_DEFAULT, but its camera list
// stays empty until onEnter adds the camera and onExit takes it out again.
TEST_F(SceneTest, DefaultCameraJoinsOnEnterAndLeavesOnExit) {
    Scene* scene = makeScene();
    ASSERT_EQ(scene->getChildrenCount(), 1);
    Camera* camera = scene->getDefaultCamera();
    EXPECT_EQ(scene->getChildren().at(0), camera);
    EXPECT_EQ(camera->getCameraFlag(), Camera::FLAG_DEFAULT);
    EXPECT_TRUE(scene->getCameras().empty());
    EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(scene->getAnchorPoint(), kite::Vec2(0.5f, 0.5f));
    EXPECT_TRUE(scene->getNodeToParentTransform().isIdentity()) << "anchor ignored and centred: no offset";

    scene->onEnter();
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{camera}));
    scene->onExit();
    EXPECT_TRUE(scene->getCameras().empty());
    // The second entry follows an exit that emptied the list, so the count goes back to one rather
    // than two.
    scene->onEnter();
    EXPECT_EQ(scene->getCameras().size(), 1u) << "joins once per entry";
    scene->onExit();
}

TEST_F(SceneTest, DescriptionAndSceneLookup) {
    Scene* scene = makeScene();
    scene->setTag(7);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = 7>");
    EXPECT_EQ(scene->getScene(), nullptr) << "a scene asked for its own scene";
    Node* node = Node::create();
    Node* deep = Node::create();
    scene->addChild(node);
    node->addChild(deep);
    EXPECT_EQ(deep->getScene(), scene);
    EXPECT_EQ(scene->getDefaultCamera()->getScene(), scene);
}

TEST_F(SceneTest, NothingRendersBeforeTheSceneRuns) {
    Scene* scene = makeScene();
    ProbeNode* node = probe("node");
    scene->addChild(node);
    // Before onEnter the camera list is empty, so render makes no pass and the probe records
    // nothing.
    scene->render(nullptr);
    EXPECT_TRUE(node->drawCameras.empty());

    scene->onEnter();
    scene->render(nullptr);
    EXPECT_EQ(node->drawCameras, Cameras{scene->getDefaultCamera()});
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr) << "only set during the render";
}

TEST_F(SceneTest, OtherCamerasRenderBeforeTheDefaultOne) {
    Scene* scene = makeScene();
    scene->onEnter();
    ProbeNode* node = probe("node");
    // A mask of 0xFFFF shares a bit with every flag used here, so each camera's pass draws the
    // node.
    node->setCameraMask(0xFFFF);
    scene->addChild(node);
    Camera* user = addCamera(scene, 2);
    Camera* later = addCamera(scene, 4);
    ASSERT_EQ(scene->getCameras().size(), 3u);

    scene->render(nullptr);
    // The list holds default, user and later in joining order, yet the passes run user, later and
    // then default: the default camera always comes last.
    EXPECT_EQ(node->drawCameras, (Cameras{user, later, scene->getDefaultCamera()}));
}

TEST_F(SceneTest, OnlyTheLastDefaultFlaggedCameraRenders) {
    Scene* scene = makeScene();
    scene->onEnter();
    ProbeNode* node = probe("node");
    scene->addChild(node);
    // A second camera that also carries FLAG_DEFAULT replaces the scene's own camera in the passes
    // instead of adding a pass.
    Camera* second = addCamera(scene, Camera::FLAG_DEFAULT);
    scene->render(nullptr);
    EXPECT_EQ(node->drawCameras, Cameras{second});

    // When that camera leaves, the scene's own camera takes over.
    second->removeFromParent();
    node->drawCameras.clear();
    scene->render(nullptr);
    EXPECT_EQ(node->drawCameras, Cameras{scene->getDefaultCamera()});
}

TEST_F(SceneTest, CameraMasksDecideWhichPassesDrawANode) {
    Scene* scene = makeScene();
    scene->onEnter();
    Camera* user = addCamera(scene, 2);
    ProbeNode* defaultOnly = probe("default");
    ProbeNode* userOnly = probe("user");
    ProbeNode* both = probe("both");
    ProbeNode* none = probe("none");
    scene->addChild(defaultOnly);
    scene->addChild(userOnly);
    scene->addChild(both);
    scene->addChild(none);
    // A mask is matched against a camera's flag by shared bits. The default camera's flag is 1 and
    // the user's is 2. Mask 2 matches only the user, 3 (1|2) matches both, and 8 matches neither.
    // The unset mask on defaultOnly matches only flag 1.
    userOnly->setCameraMask(2);
    both->setCameraMask(3);
    none->setCameraMask(8);

    // A node the camera does not see still has its children visited.
    ProbeNode* childOfHidden = probe("child");
    none->addChild(childOfHidden);
    // With false the mask is set on this node alone, so the parent's mask of 8 does not hide it.
    childOfHidden->setCameraMask(1, false);

    scene->render(nullptr);
    EXPECT_EQ(defaultOnly->drawCameras, Cameras{scene->getDefaultCamera()});
    EXPECT_EQ(userOnly->drawCameras, Cameras{user});
    EXPECT_EQ(both->drawCameras, (Cameras{user, scene->getDefaultCamera()}));
    EXPECT_TRUE(none->drawCameras.empty());
    EXPECT_EQ(childOfHidden->drawCameras, Cameras{scene->getDefaultCamera()});

    // setCameraMask reaches the subtree unless told otherwise.
    both->addChild(probe("inner"));
    // Without the second argument the new mask is copied down to the children as well.
    both->setCameraMask(4);
    EXPECT_EQ(both->getChildren().at(0)->getCameraMask(), 4);
}

TEST_F(SceneTest, EachPassLoadsItsCamerasViewProjection) {
    // The probe records whatever projection is on top of the director's stack when each pass draws
    // it.
    struct ProjectionProbe : Node {
        void draw(kite::Renderer*, const Mat4&, uint32_t) override {
            seen.push_back(kite::Director::getInstance()->getMatrix(kite::MatrixStackType::PROJECTION));
        }
        std::vector<Mat4> seen;
    };
    kite::Director* director = kite::Director::getInstance();
    // The starting depth is recorded to check that each pass pops what it pushed.
    const size_t depth = director->getMatrixStackDepth(kite::MatrixStackType::PROJECTION);

    Scene* scene = makeScene();
    scene->onEnter();
    Camera* user = addCamera(scene, 2);
    user->setPosition3D(kite::Vec3(10.0f, 20.0f, 30.0f));
    auto* node = new ProjectionProbe();
    // Mask 3 puts the node in both passes, so seen[0] comes from the user camera and seen[1] from
    // the default one.
    node->setCameraMask(3);
    scene->addChild(node);
    // addChild holds its own reference, so dropping the one from new leaves the scene as the only
    // owner.
    node->release();

    scene->render(nullptr);
    ASSERT_EQ(node->seen.size(), 2u);
    EXPECT_EQ(node->seen[0], user->getViewProjectionMatrix());
    EXPECT_EQ(node->seen[1], scene->getDefaultCamera()->getViewProjectionMatrix());
    EXPECT_EQ(director->getMatrixStackDepth(kite::MatrixStackType::PROJECTION), depth);
}

TEST_F(SceneTest, ViewFollowsTheCamerasWorldTransform) {
    Scene* scene = makeScene();
    scene->onEnter();
    Camera* camera = addCamera(scene, 2);
    camera->setPosition3D(kite::Vec3(10.0f, 20.0f, 30.0f));
    Mat4 expected;
    Mat4::createTranslation(-10.0f, -20.0f, -30.0f, &expected);
    // The view is the inverse of the camera's world transform. A camera at (10, 20, 30) gives a
    // translation by (-10, -20, -30).
    EXPECT_EQ(camera->getViewMatrix(), expected);
    EXPECT_EQ(camera->getViewProjectionMatrix(), camera->getProjectionMatrix() * expected);

    // Moving an ancestor moves the view too.
    Node* rig = Node::create();
    scene->addChild(rig);
    Camera* mounted = Camera::create();
    rig->addChild(mounted);
    rig->setPosition(100.0f, 0.0f);
    Mat4::createTranslation(-100.0f, 0.0f, 0.0f, &expected);
    EXPECT_EQ(mounted->getViewMatrix(), expected);
    // The rig is moved a second time to show that the view is recomputed from the current world
    // transform rather than kept from the first read.
    rig->setPosition(50.0f, 0.0f);
    Mat4::createTranslation(-50.0f, 0.0f, 0.0f, &expected);
    EXPECT_EQ(mounted->getViewMatrix(), expected);
    EXPECT_EQ(mounted->getViewProjectionMatrix(), mounted->getProjectionMatrix() * expected);
}

TEST_F(SceneTest, CameraLeavesTheListWhenRemovedOrDestroyed) {
    Scene* scene = makeScene();
    scene->onEnter();
    Camera* camera = addCamera(scene, 2);
    ASSERT_EQ(scene->getCameras().size(), 2u);
    camera->removeFromParent();  // exits, leaves, and is released
    EXPECT_EQ(scene->getCameras().size(), 1u);
    // Draining the pool frees the removed camera, so a render that still listed it would touch a
    // dead object.
    kitetest::drainPool();
    scene->render(nullptr);  // no dangling camera in the list

    // A running scene destroyed while its cameras are listed.
    Scene* doomed = Scene::create();
    doomed->retain();
    doomed->onEnter();
    addCamera(doomed, 2);
    doomed->release();
    kitetest::drainPool();
}

TEST_F(SceneTest, CameraRemovedDuringItsOwnPassStaysTheVisitingCameraUntilThePassEnds) {
    Scene* scene = makeScene();
    scene->onEnter();
    Camera* user = addCamera(scene, 2);
    user->setLocalZOrder(5);  // visited after the nodes below
    ProbeNode* remover = probe("remover");
    ProbeNode* after = probe("after");
    remover->setCameraMask(0xFFFF);
    after->setCameraMask(0xFFFF);
    scene->addChild(remover, 1);
    scene->addChild(after, 2);
    kitetest::drainPool();  // the scene holds the only reference on the camera

    // The hook fires in every pass, but it only acts while the user camera is visiting, so the
    // default pass is left alone.
    remover->onDrawHook = [&] {
        if (Camera::getVisitingCamera() == user) user->removeFromParent();
    };
    scene->render(nullptr);
    // The rest of the pass still sees the camera it was rendered for.
    EXPECT_EQ(after->drawCameraFlags, (std::vector<uint16_t>{2, 1}));
    EXPECT_EQ(scene->getCameras().size(), 1u);
    // The visiting camera is cleared once render returns, even after a pass whose camera was
    // removed.
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
}

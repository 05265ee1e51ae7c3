// The default camera against the director's window and projection setting:
// 3D and 2D placement numbers, custom projections, look-at, rebuilding on
// "director_projection_changed", and a scene's size from the window.
#include <gtest/gtest.h>

#include <cmath>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "2d/node/NodeProbe.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "platform/GLView.h"

using kite::Camera;
using kite::Director;
using kite::Mat4;
using kite::Scene;
using kite::Size;
using kite::Vec3;
using kite::Vec4;
using kitetest::NodeTest;

namespace {

constexpr float kTol = 1e-3f;

// A view that is never installed: laying it out only gives the director its
// window size.
class SizingView : public kite::GLView {
public:
    void end() override {}
    bool isOpenGLReady() override { return false; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

class CameraTest : public NodeTest {
protected:
    void SetUp() override {
        director = Director::getInstance();
        // The projection event only flows once the dispatcher is on (the
        // director turns it on with its GL view).
        director->getEventDispatcher()->setEnabled(true);
    }

    void TearDown() override {
        for (Scene* scene : _scenes) scene->release();
        _scenes.clear();
        NodeTest::TearDown();
        _view->release();
        Director::destroyInstance();  // the next test starts without a window
    }

    void setWindow(float w, float h) {
        _view->setFrameSize(w, h);
        _view->setDesignResolutionSize(w, h, kite::ResolutionPolicy::EXACT_FIT);
    }

    Scene* makeScene() {
        Scene* scene = Scene::create();
        scene->retain();
        _scenes.push_back(scene);
        return scene;
    }

    Director* director = nullptr;

private:
    SizingView* _view = new SizingView();
    std::vector<Scene*> _scenes;
};

Vec4 clip(const Mat4& m, float x, float y, float z = 0.0f) {
    Vec4 out;
    m.transformVector(Vec4(x, y, z, 1.0f), &out);
    return out;
}

void expectMatrixNear(const Mat4& actual, const Mat4& expected) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], kTol) << "element " << i;
}

} // namespace

TEST_F(CameraTest, SceneTakesTheWindowSize) {
    setWindow(480.0f, 320.0f);
    Scene* scene = makeScene();
    EXPECT_EQ(scene->getContentSize(), Size(480.0f, 320.0f));
    EXPECT_TRUE(scene->getNodeToParentTransform().isIdentity());
}

TEST_F(CameraTest, Default3DCameraLooksAtTheWindowCentre) {
    setWindow(480.0f, 320.0f);
    director->setProjection(Director::Projection::_3D);
    Camera* camera = makeScene()->getDefaultCamera();
    const float zEye = 320.0f * std::sqrt(3.0f) / 2.0f;  // (h / 2) / tan(30 degrees)

    const Vec3 position = camera->getPosition3D();
    EXPECT_FLOAT_EQ(position.x, 240.0f);
    EXPECT_FLOAT_EQ(position.y, 160.0f);
    EXPECT_NEAR(position.z, zEye, kTol);
    const Vec3 rotation = camera->getRotation3D();
    EXPECT_NEAR(rotation.x, 0.0f, kTol);
    EXPECT_NEAR(rotation.y, 0.0f, kTol);
    EXPECT_NEAR(rotation.z, 0.0f, kTol);

    Mat4 view;
    Mat4::createTranslation(-240.0f, -160.0f, -zEye, &view);
    expectMatrixNear(camera->getViewMatrix(), view);

    Mat4 projection;
    Mat4::createPerspective(60.0f, 480.0f / 320.0f, 10.0f, zEye + 160.0f, &projection);
    EXPECT_EQ(camera->getProjectionMatrix(), projection);

    // The window's plane z = 0 fills clip space exactly: one unit is one
    // pixel of the viewport.
    const Mat4& vp = camera->getViewProjectionMatrix();
    const Vec4 low = clip(vp, 0.0f, 0.0f);
    const Vec4 high = clip(vp, 480.0f, 320.0f);
    EXPECT_NEAR(low.x / low.w, -1.0f, 1e-5f);
    EXPECT_NEAR(low.y / low.w, -1.0f, 1e-5f);
    EXPECT_NEAR(high.x / high.w, 1.0f, 1e-5f);
    EXPECT_NEAR(high.y / high.w, 1.0f, 1e-5f);
}

TEST_F(CameraTest, Default2DCameraIsAnOrthographicWindow) {
    setWindow(480.0f, 320.0f);
    director->setProjection(Director::Projection::_2D);
    Camera* camera = makeScene()->getDefaultCamera();
    EXPECT_TRUE(camera->getViewMatrix().isIdentity());
    EXPECT_EQ(camera->getPosition3D(), Vec3(0.0f, 0.0f, 0.0f));
    const Mat4& vp = camera->getViewProjectionMatrix();
    const Vec4 low = clip(vp, 0.0f, 0.0f);
    const Vec4 high = clip(vp, 480.0f, 320.0f);
    EXPECT_NEAR(low.x, -1.0f, kTol);
    EXPECT_NEAR(low.y, -1.0f, kTol);
    EXPECT_NEAR(high.x, 1.0f, kTol);
    EXPECT_NEAR(high.y, 1.0f, kTol);
    EXPECT_FLOAT_EQ(low.w, 1.0f);
}

TEST_F(CameraTest, ProjectionChangeRebuildsEveryLiveScenesCamera) {
    setWindow(480.0f, 320.0f);
    director->setProjection(Director::Projection::_3D);
    Scene* running = makeScene();
    running->onEnter();
    Scene* idle = makeScene();  // not running: rebuilt all the same
    const Mat4 before = idle->getDefaultCamera()->getViewProjectionMatrix();

    director->setProjection(Director::Projection::_2D);
    for (Scene* scene : {running, idle}) {
        Camera* camera = scene->getDefaultCamera();
        EXPECT_EQ(camera->getPosition3D(), Vec3(0.0f, 0.0f, 0.0f));
        EXPECT_TRUE(camera->getViewMatrix().isIdentity());
        Mat4 ortho;
        Mat4::createOrthographicOffCenter(0.0f, 480.0f, 0.0f, 320.0f, -1024.0f, 1024.0f, &ortho);
        EXPECT_EQ(camera->getViewProjectionMatrix(), ortho) << "the view-projection follows the new projection";
    }
    EXPECT_NE(idle->getDefaultCamera()->getViewProjectionMatrix(), before);

    // A custom setting leaves the cameras as they were.
    const Mat4 twoD = idle->getDefaultCamera()->getViewProjectionMatrix();
    director->setProjection(Director::Projection::CUSTOM);
    EXPECT_EQ(idle->getDefaultCamera()->getViewProjectionMatrix(), twoD);
    running->onExit();
}

TEST_F(CameraTest, WithoutAWindowTheCameraStaysFinite) {
    // No window size yet (no GL view): there is no projection to build, and
    // the camera must not fill its matrices with NaN.
    Camera* camera = makeScene()->getDefaultCamera();
    const Mat4& vp = camera->getViewProjectionMatrix();
    for (float v : vp.m) EXPECT_TRUE(std::isfinite(v));

    // Once the window exists, the projection event rebuilds it.
    setWindow(480.0f, 320.0f);
    director->setProjection(Director::Projection::_3D);
    EXPECT_FLOAT_EQ(camera->getPosition3D().x, 240.0f);
}

TEST_F(CameraTest, LookAtPointsTheViewAxisAtTheTarget) {
    const struct {
        Vec3 eye;
        Vec3 target;
    } cases[] = {
        {{0, 0, 10}, {0, 0, 0}},
        {{10, 0, 0}, {0, 0, 0}},
        {{3, 4, 12}, {1, -2, 0}},
        {{-5, 2, -8}, {2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "eye " << c.eye.x << "," << c.eye.y << "," << c.eye.z);
        Camera* camera = Camera::create();
        camera->setPosition3D(c.eye);
        camera->lookAt(c.target, Vec3(0, 1, 0));
        const Vec4 seen = clip(camera->getViewMatrix(), c.target.x, c.target.y, c.target.z);
        const float distance = (c.eye - c.target).length();
        // The angles pass through a single-precision quaternion and asin,
        // which is coarse near a quarter turn: allow 1/1000 of the distance.
        EXPECT_NEAR(seen.x, 0.0f, kTol * distance);
        EXPECT_NEAR(seen.y, 0.0f, kTol * distance);
        EXPECT_NEAR(seen.z, -distance, kTol * distance);
    }
}

TEST_F(CameraTest, SceneDropsItsProjectionListenerEvenWithAnotherDispatcher) {
    setWindow(480.0f, 320.0f);
    auto* other = new kite::EventDispatcher();
    Scene* scene = Scene::create();
    scene->setEventDispatcher(other);
    kitetest::drainPool();  // the scene is gone
    // Its listener left the dispatcher it was registered with, so the
    // projection event cannot reach the dead scene.
    EXPECT_FALSE(director->getEventDispatcher()->hasEventListener(Director::EVENT_PROJECTION_CHANGED));
    director->setProjection(Director::Projection::_2D);
    other->release();
}

TEST_F(CameraTest, ProjectionChangeAfterTheDefaultCameraWasRemovedIsSafe) {
    setWindow(480.0f, 320.0f);
    director->setProjection(Director::Projection::_3D);
    Scene* scene = makeScene();
    Camera* camera = scene->getDefaultCamera();
    scene->removeAllChildren();
    kitetest::drainPool();  // nothing but the scene held the camera

    // The scene still rebuilds the camera it made; it must not reach a dead one.
    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(scene->getDefaultCamera(), camera);
    EXPECT_EQ(camera->getPosition3D(), Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(camera->getParent(), nullptr);
}

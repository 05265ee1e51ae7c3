// Scene: the default camera, the projection listener and the per-camera
// render of the tree.
#include "2d/Scene.h"

#include <algorithm>
#include <new>

#include "2d/Camera.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "renderer/Renderer.h"

namespace kite {

Scene* Scene::create() {
    Scene* scene = new (std::nothrow) Scene();
    if (scene == nullptr) {
        log("Scene::create: out of memory");
        return nullptr;
    }
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

Scene::Scene() {
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));

    _defaultCamera = Camera::create();
    if (_defaultCamera != nullptr) {
        _defaultCamera->retain();
        addChild(_defaultCamera);
    }

    _projectionDispatcher = Director::getInstance()->getEventDispatcher();
    _projectionDispatcher->retain();
    _projectionListener = _projectionDispatcher->addCustomEventListener(
        Director::EVENT_PROJECTION_CHANGED, [this](EventCustom* event) { onProjectionChanged(event); });
    KT_SAFE_RETAIN(_projectionListener);
}

Scene::~Scene() {
    if (_projectionListener != nullptr) {
        _projectionDispatcher->removeEventListener(_projectionListener);
        _projectionListener->release();
        _projectionListener = nullptr;
    }
    KT_SAFE_RELEASE_NULL(_projectionDispatcher);
    // The cameras are children and outlive this part of the scene: they must
    // not reach back into a list that is gone.
    for (Camera* camera : _cameras) camera->_scene = nullptr;
    _cameras.clear();
    KT_SAFE_RELEASE_NULL(_defaultCamera);
}

std::string Scene::getDescription() const { return StringUtils::format("<Scene | tag = %d>", _tag); }

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

// The scene has no physics world, so adding and updating are Node's.
void Scene::addChild(Node* child, int localZOrder, int tag) { Node::addChild(child, localZOrder, tag); }

void Scene::addChild(Node* child, int localZOrder, const std::string& name) {
    Node::addChild(child, localZOrder, name);
}

void Scene::update(float delta) { Node::update(delta); }

void Scene::addChildToPhysicsWorld(Node* /*child*/) {}

void Scene::onProjectionChanged(EventCustom* /*event*/) {
    if (_defaultCamera != nullptr) _defaultCamera->initDefault();
}

void Scene::render(Renderer* renderer) {
    Director* director = Director::getInstance();
    const Mat4 transform = getNodeToParentTransform();

    const auto renderFor = [&](Camera* camera) {
        // The pass may take the camera out of the scene: it stays the visiting
        // camera, alive, until the pass ends.
        camera->retain();
        Camera::s_visitingCamera = camera;
        director->pushMatrix(MatrixStackType::PROJECTION);
        director->loadMatrix(MatrixStackType::PROJECTION, camera->getViewProjectionMatrix());
        visit(renderer, transform, 0);
        // Draw what this camera's pass queued, under its projection.
        if (renderer != nullptr) renderer->render();
        director->popMatrix(MatrixStackType::PROJECTION);
        Camera::s_visitingCamera = nullptr;
        camera->release();
    };

    // The list is read by index: a pass may let cameras enter or leave.
    Camera* defaultCamera = nullptr;
    for (size_t i = 0; i < _cameras.size(); ++i) {
        Camera* camera = _cameras[i];
        if (camera->getCameraFlag() == Camera::FLAG_DEFAULT) {
            defaultCamera = camera;  // drawn last; the last such camera wins
        } else {
            renderFor(camera);
        }
    }
    // The default camera may have left the scene during another camera's pass.
    if (defaultCamera != nullptr &&
        std::find(_cameras.begin(), _cameras.end(), defaultCamera) != _cameras.end()) {
        renderFor(defaultCamera);
    }
}

} // namespace kite

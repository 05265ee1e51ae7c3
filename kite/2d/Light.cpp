/*
 * Keeps a registry of running lights for each scene and builds the light node types on top of it.
 * A light joins the list of the scene it runs under in onEnter and leaves it in onExit or its
 * destructor, so getSceneLights returns the lights currently running under a scene, in the order
 * they entered. Directional and spot lights store their direction only as the node's rotation:
 * setRotationFromDirection turns the node, and the getters read the negated z column back from the
 * node-to-parent or node-to-world transform. Spot lights keep the cosine of each cone angle next
 * to the angle.
 */
#include "2d/Light.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>

#include "2d/Scene.h"
#include "base/Log.h"
#include "base/RefCreate.h"
#include "base/math/Mat4.h"

namespace kite {

namespace {

// Light lists by scene. A scene enters the map with its first running light
// and leaves it with its last one, so no entry outlives its lights.
std::unordered_map<const Scene*, std::vector<BaseLight*>>& lightLists() {
    // A function-local static, so the map is built on first use instead of depending on the order
    // in which globals start.
    static std::unordered_map<const Scene*, std::vector<BaseLight*>> lists;
    return lists;
}

// A light shines along its own -z axis: the transform's third column, negated.
Vec3 shiningDirection(const Mat4& transform) {
    // Position does not enter the result, so moving a light never changes its direction; a scaled
    // node gives a longer or shorter vector, which is why the world getters normalise.
    return Vec3(-transform.m[8], -transform.m[9], -transform.m[10]);
}


} // namespace

// ---- BaseLight ----

BaseLight::~BaseLight() {
    // Leaving here keeps a light destroyed while still listed from leaving a dangling pointer in
    // its scene's list.
    leaveScene();
}

void BaseLight::onEnter() {
    Node::onEnter();
    // Leaving first means a second onEnter without an onExit in between cannot list the light
    // twice or under two scenes.
    leaveScene();
    const Scene* scene = getScene();
    if (scene != nullptr) {
        // operator[] creates the scene's list with its first light, and push_back keeps the entry
        // order.
        lightLists()[scene].push_back(this);
        // The scene is remembered so leaveScene finds the right list even after getScene would
        // answer differently.
        _joinedScene = scene;
    }
}

void BaseLight::onExit() {
    leaveScene();
    Node::onExit();
}

void BaseLight::leaveScene() {
    if (_joinedScene == nullptr) {
        return;
    }
    auto& lists = lightLists();
    auto it = lists.find(_joinedScene);
    if (it != lists.end()) {
        auto& lights = it->second;
        // Erase-remove drops every copy of this light, and an emptied list is then removed from
        // the map.
        lights.erase(std::remove(lights.begin(), lights.end(), this), lights.end());
        if (lights.empty()) {
            lists.erase(it);
        }
    }
    // Cleared even when the scene had no entry, so further calls return at once.
    _joinedScene = nullptr;
}

const std::vector<BaseLight*>& BaseLight::getSceneLights(const Scene* scene) {
    // A static empty vector lets the function return a reference for scenes without lights.
    static const std::vector<BaseLight*> none;
    if (scene == nullptr) {
        return none;
    }
    const auto& lists = lightLists();
    auto it = lists.find(scene);
    return it == lists.end() ? none : it->second;
}

void BaseLight::setRotationFromDirection(const Vec3& direction) {
    // Yaw about y first, then pitch about x, so that (0, 0, -1) turns into
    // the direction.
    const float horizontal = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    // Worked example for direction (1, 0, 0): horizontal is 1, rotationY is atan2(-1, -0) in
    // degrees, which is -90, and rotationX is -atan2(-0, 1), which is 0.
    const float rotationY = kRadiansToDegrees * std::atan2(-direction.x, -direction.z);
    const float rotationX = -kRadiansToDegrees * std::atan2(-direction.y, horizontal);
    setRotation3D(Vec3(rotationX, rotationY, 0.0f));
}

Vec3 BaseLight::getDirectionInWorldUnnormalized() const {
    return shiningDirection(getNodeToWorldTransform());
}

// ---- DirectionLight ----

DirectionLight* DirectionLight::create(const Vec3& direction, const Color3B& color) {
    // The setters run only when a light actually came back.
    DirectionLight* light = finishCreate(new (std::nothrow) DirectionLight());
    if (light != nullptr) {
        light->setDirection(direction);
        light->setColor(color);
    }
    return light;
}

void DirectionLight::setDirection(const Vec3& direction) {
    setRotationFromDirection(direction);
}

Vec3 DirectionLight::getDirection() const {
    // This is in the parent's space and is not normalised, unlike getDirectionInWorld.
    return shiningDirection(getNodeToParentTransform());
}

Vec3 DirectionLight::getDirectionInWorld() const {
    return getDirectionInWorldUnnormalized().getNormalized();
}

// ---- PointLight ----

PointLight* PointLight::create(const Vec3& position, const Color3B& color, float range) {
    PointLight* light = finishCreate(new (std::nothrow) PointLight());
    if (light != nullptr) {
        light->setPosition3D(position);
        light->setColor(color);
        // The range is stored as given, with no check of its value.
        light->_range = range;
    }
    return light;
}

// ---- SpotLight ----

SpotLight* SpotLight::create(const Vec3& direction, const Vec3& position, const Color3B& color, float innerAngle,
                             float outerAngle, float range) {
    SpotLight* light = finishCreate(new (std::nothrow) SpotLight());
    if (light != nullptr) {
        light->setDirection(direction);
        light->setPosition3D(position);
        light->setColor(color);
        light->setInnerAngle(innerAngle);
        light->setOuterAngle(outerAngle);
        light->_range = range;
    }
    return light;
}

void SpotLight::setDirection(const Vec3& direction) {
    setRotationFromDirection(direction);
}

Vec3 SpotLight::getDirection() const {
    return shiningDirection(getNodeToParentTransform());
}

Vec3 SpotLight::getDirectionInWorld() const {
    return getDirectionInWorldUnnormalized().getNormalized();
}

void SpotLight::setInnerAngle(float angle) {
    _innerAngle = angle;
    // The angle is taken as radians and its cosine cached here; a wider half-angle gives a smaller
    // cosine, for example 0 gives 1 and pi/3 gives 0.5.
    _cosInnerAngle = std::cos(angle);
}

void SpotLight::setOuterAngle(float angle) {
    _outerAngle = angle;
    _cosOuterAngle = std::cos(angle);
}

// ---- AmbientLight ----

AmbientLight* AmbientLight::create(const Color3B& color) {
    AmbientLight* light = finishCreate(new (std::nothrow) AmbientLight());
    if (light != nullptr) {
        light->setColor(color);
    }
    return light;
}

} // namespace kite

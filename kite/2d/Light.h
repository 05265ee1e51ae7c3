// Light nodes: scene-graph nodes that light the meshes drawn by mesh
// commands (renderer/MeshCommand.h) with the lit built-in programs.
//
// A light lights what its scene draws from the moment it enters a running
// scene (onEnter) until it leaves it (onExit): it is then in that scene's
// light list, in order of entering. Its colour is the node's displayed
// colour; its intensity scales it. Directional and spot lights shine along
// the node's negative z axis as placed in the world; point and spot lights
// sit at the node's world position.
//
// Ownership: create() functions return autoreleased lights; add them to a
// scene (which retains them) to use them. The light lists do not retain:
// a light is listed only while it runs, and the pointers handed out by
// getSceneLights() stay valid until the next light enters or leaves a scene.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "2d/Node.h"
#include "base/math/Vec3.h"

namespace kite {

class Scene;

enum class LightType : int {
    DIRECTIONAL = 0,
    POINT = 1,
    SPOT = 2,
    AMBIENT = 3,
};

// Light flags: a light affects a mesh when (light flag AND mesh light mask)
// is not 0.
enum class LightFlag : uint32_t {
    LIGHT0 = 1u << 0,
    LIGHT1 = 1u << 1,
    LIGHT2 = 1u << 2,
    LIGHT3 = 1u << 3,
    LIGHT4 = 1u << 4,
    LIGHT5 = 1u << 5,
    LIGHT6 = 1u << 6,
    LIGHT7 = 1u << 7,
    LIGHT8 = 1u << 8,
    LIGHT9 = 1u << 9,
    LIGHT10 = 1u << 10,
    LIGHT11 = 1u << 11,
    LIGHT12 = 1u << 12,
    LIGHT13 = 1u << 13,
    LIGHT14 = 1u << 14,
    LIGHT15 = 1u << 15,
};

class BaseLight : public Node {
public:
    virtual LightType getLightType() const = 0;

    // Scales the colour; 1 when made.
    float getIntensity() const { return _intensity; }
    void setIntensity(float intensity) { _intensity = intensity; }

    // LIGHT0 when made.
    uint32_t getLightFlag() const { return _lightFlag; }
    void setLightFlag(LightFlag flag) { _lightFlag = static_cast<uint32_t>(flag); }
    void setLightFlag(uint32_t flag) { _lightFlag = flag; }

    // A disabled light lights nothing; enabled when made.
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }

    // Join and leave the light list of the scene the light runs under.
    void onEnter() override;
    void onExit() override;

    // The lights running under the scene, in the order they entered (empty
    // for a null scene or one without lights).
    static const std::vector<BaseLight*>& getSceneLights(const Scene* scene);

    ~BaseLight() override;

protected:
    BaseLight() = default;
    // Turns the node so that its negative z axis points along `direction`.
    void setRotationFromDirection(const Vec3& direction);
    // The node's negative z axis in world space (not normalised).
    Vec3 getDirectionInWorldUnnormalized() const;

    float _intensity = 1.0f;
    uint32_t _lightFlag = static_cast<uint32_t>(LightFlag::LIGHT0);
    bool _enabled = true;

private:
    void leaveScene();

    const Scene* _joinedScene = nullptr;
};

// Light from a direction, everywhere alike.
class DirectionLight : public BaseLight {
public:
    // Autoreleased; null when allocation fails.
    static DirectionLight* create(const Vec3& direction, const Color3B& color);

    LightType getLightType() const override { return LightType::DIRECTIONAL; }

    // The direction in the parent's space (the node is turned to face it).
    void setDirection(const Vec3& direction);
    Vec3 getDirection() const;
    // The direction in world space, normalised.
    Vec3 getDirectionInWorld() const;
};

// Light from a point, fading out at its range.
class PointLight : public BaseLight {
public:
    // Autoreleased; null when allocation fails.
    static PointLight* create(const Vec3& position, const Color3B& color, float range);

    LightType getLightType() const override { return LightType::POINT; }

    float getRange() const { return _range; }
    void setRange(float range) { _range = range; }

protected:
    float _range = 0.0f;
};

// A cone of light from a point, fading out at its range and between its
// inner and outer angles (radians, half-angles of the cone).
class SpotLight : public BaseLight {
public:
    // Autoreleased; null when allocation fails.
    static SpotLight* create(const Vec3& direction, const Vec3& position, const Color3B& color, float innerAngle,
                             float outerAngle, float range);

    LightType getLightType() const override { return LightType::SPOT; }

    void setDirection(const Vec3& direction);
    Vec3 getDirection() const;
    Vec3 getDirectionInWorld() const;

    float getRange() const { return _range; }
    void setRange(float range) { _range = range; }
    // Stores the angle and its cosine.
    void setInnerAngle(float angle);
    float getInnerAngle() const { return _innerAngle; }
    float getCosInnerAngle() const { return _cosInnerAngle; }
    void setOuterAngle(float angle);
    float getOuterAngle() const { return _outerAngle; }
    float getCosOuterAngle() const { return _cosOuterAngle; }

protected:
    float _range = 0.0f;
    float _innerAngle = 0.0f;
    float _cosInnerAngle = 1.0f;
    float _outerAngle = 0.0f;
    float _cosOuterAngle = 1.0f;
};

// Light added to every lit surface, from no direction.
class AmbientLight : public BaseLight {
public:
    // Autoreleased; null when allocation fails.
    static AmbientLight* create(const Color3B& color);

    LightType getLightType() const override { return LightType::AMBIENT; }
};

} // namespace kite

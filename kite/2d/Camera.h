// kite::Camera: a node that holds a projection and derives its view from its
// own place in the tree. Every scene creates one default camera as its child
// (see Scene.h); it follows the director's projection setting.
//
// Ownership: create() returns an autoreleased camera; the scene that creates
// its default camera holds it as a child (retained). A camera's scene link is
// not retained: the camera joins its scene's camera list when it enters and
// leaves it when it exits, so the link is valid while the camera is running.
// The visiting camera (getVisitingCamera) is set only while Scene::render
// visits the tree for that camera and is null otherwise; the scene holds a
// reference on it for the length of the pass.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "base/math/Mat4.h"
#include "base/math/Vec3.h"

namespace kite {

class Scene;

class Camera : public Node {
public:
    // Flag of a default camera; nodes are seen by cameras whose flag shares a
    // bit with their camera mask.
    static constexpr uint16_t FLAG_DEFAULT = 1;

    // A new autoreleased camera placed by initDefault (null when allocation
    // fails).
    static Camera* create();

    // The camera the running scene is being rendered for, or null outside
    // Scene::render.
    static const Camera* getVisitingCamera() { return s_visitingCamera; }

    Camera();
    ~Camera() override;

    // Projection and placement from the director's projection setting: 2D
    // (orthographic over the window), 3D (60-degree perspective looking at
    // the window's centre); custom leaves everything as it is. Returns true.
    bool initDefault();

    // Node's setPosition3D, then marks the transform dirty even when nothing
    // changed.
    void setPosition3D(const Vec3& position) override;
    // Turns the camera (its node rotation) so that it looks at target.
    virtual void lookAt(const Vec3& target, const Vec3& up = Vec3::UNIT_Y);

    const Mat4& getProjectionMatrix() const { return _projection; }
    // Inverse of the camera's world transform, recomputed when that changed.
    const Mat4& getViewMatrix() const;
    // Projection times view, recomputed when either changed.
    const Mat4& getViewProjectionMatrix() const;

    uint16_t getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(uint16_t flag) { _cameraFlag = flag; }

    // Joins the scene found above it (when it has none yet), then enters.
    void onEnter() override;
    // Leaves its scene, then exits.
    void onExit() override;

    // Leaves the current scene's camera list and joins the new one's (none:
    // only leaves).
    void setScene(Scene* scene);

private:
    friend class Scene;  // sets the visiting camera around each pass

    static const Camera* s_visitingCamera;

    Scene* _scene = nullptr;
    Mat4 _projection;
    mutable Mat4 _view;
    mutable Mat4 _viewInv;
    mutable Mat4 _viewProjection;
    mutable bool _viewProjectionDirty = true;
    uint16_t _cameraFlag = FLAG_DEFAULT;
};

} // namespace kite

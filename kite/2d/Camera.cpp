// Camera: default placement from the director's projection setting, look-at,
// the cached view and view-projection, and joining a scene's camera list.
#include "2d/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/math/MathBase.h"
#include "base/math/Quaternion.h"

namespace kite {

const Camera* Camera::s_visitingCamera = nullptr;

Camera* Camera::create() {
    Camera* camera = new (std::nothrow) Camera();
    if (camera == nullptr) {
        log("Camera::create: out of memory");
        return nullptr;
    }
    // initDefault always returns true, so its result is not checked; a camera made before the
    // window exists keeps its default matrices.
    camera->initDefault();
    camera->autorelease();
    return camera;
}

Camera::Camera() = default;

Camera::~Camera() {
    // Never leave a dangling entry in a scene's camera list.
    setScene(nullptr);
}

bool Camera::initDefault() {
    Director* director = Director::getInstance();
    const Size& size = director->getWinSize();
    const float w = size.width;
    const float h = size.height;
    const Director::Projection projection = director->getProjection();
    // Written as !(w > 0 && h > 0) so that a NaN size also counts as no window; a custom
    // projection skips this check and reaches the default branch.
    if ((projection == Director::Projection::_2D || projection == Director::Projection::_3D) &&
        !(w > 0.0f && h > 0.0f)) {
        // Without a window (no GL view yet) no projection can be formed; the
        // camera is rebuilt when the view sets the projection.
        return true;
    }

    switch (projection) {
    case Director::Projection::_3D: {
        const float zEye = director->getZEye();
        // Near plane 10, far plane half a window height beyond the eye distance: the window plane
        // z = 0 lies zEye away, so with h = 480 depths from 10 to zEye + 240 are kept.
        Mat4::createPerspective(60.0f, w / h, 10.0f, zEye + h / 2.0f, &_projection);
        // The projection was written directly, so the cached product must be rebuilt on the next
        // getViewProjectionMatrix.
        _viewProjectionDirty = true;
        // Placed before lookAt, which reads getPosition3D to build the view.
        setPosition3D(Vec3(w / 2.0f, h / 2.0f, zEye));
        lookAt(Vec3(w / 2.0f, h / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        break;
    }
    case Director::Projection::_2D:
        // One unit per point across the window and depths from -1024 to 1024, with the camera
        // unrotated at the origin.
        Mat4::createOrthographicOffCenter(0.0f, w, 0.0f, h, -1024.0f, 1024.0f, &_projection);
        _viewProjectionDirty = true;
        setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
        setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
        break;
    default:
        break;  // custom: the matrices stay as they are
    }
    return true;
}

void Camera::setPosition3D(const Vec3& position) {
    Node::setPosition3D(position);
    markTransformDirty();
}

void Camera::lookAt(const Vec3& target, const Vec3& up) {
    // A view matrix's rotation part undoes the camera's orientation, so its
    // transpose is that orientation; the view's translation is not wanted.
    Mat4 view;
    Mat4::createLookAt(getPosition3D(), target, up, &view);
    Mat4 rotation;
    // Copies the view's upper 3x3 with row and column swapped, which yields the orientation and
    // drops the translation.
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            rotation.m[column * 4 + row] = view.m[row * 4 + column];
        }
    }

    Quaternion q;
    Quaternion::createFromRotationMatrix(rotation, &q);
    const float x = q.x, y = q.y, z = q.z, w = q.w;

    // Converts the quaternion to roll, pitch and yaw in radians; the asin argument is clamped to
    // [-1, 1] because rounding can push it just past that range, where asin gives NaN.
    const float roll = std::atan2(2.0f * (w * x + y * z), 1.0f - 2.0f * (x * x + y * y));
    const double pitchSine = std::min(1.0, std::max(-1.0, 2.0 * (double(w) * y - double(x) * z)));
    const double pitch = std::asin(pitchSine);
    const double yaw = std::atan2(2.0 * (double(w) * z + double(x) * y), 1.0 - 2.0 * (double(z) * z + double(y) * y));

    setRotation3D(Vec3(roll * kRadiansToDegrees, static_cast<float>(pitch * kRadiansToDegrees),
                       static_cast<float>(yaw * -kRadiansToDegrees)));
}

const Mat4& Camera::getViewMatrix() const {
    const Mat4 world = getNodeToWorldTransform();
    // Compares the bits with the world transform cached in _viewInv, so the inverse is recomputed
    // only when the transform changed; even -0 against 0 counts as a change.
    if (std::memcmp(world.m, _viewInv.m, sizeof(world.m)) != 0) {
        _viewProjectionDirty = true;
        _viewInv = world;
        _view = world.getInversed();
    }
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const {
    // Called first for its side effect: a changed view sets _viewProjectionDirty, which the check
    // below reads.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        Mat4::multiply(_projection, _view, &_viewProjection);
    }
    return _viewProjection;
}

void Camera::onEnter() {
    // A camera already linked, for example by an explicit setScene, keeps its scene.
    if (_scene == nullptr) {
        Scene* scene = getScene();
        if (scene != nullptr) setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit() {
    // Leaves the list on exit so the scene no longer renders for a camera that is not running.
    setScene(nullptr);
    Node::onExit();
}

void Camera::setScene(Scene* scene) {
    if (_scene == scene) return;
    if (_scene != nullptr) {
        std::vector<Camera*>& cameras = _scene->_cameras;
        auto it = std::find(cameras.begin(), cameras.end(), this);
        if (it != cameras.end()) cameras.erase(it);
        _scene = nullptr;
    }
    if (scene == nullptr) return;
    _scene = scene;
    std::vector<Camera*>& cameras = scene->_cameras;
    // Keeps at most one entry per camera in the list.
    if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) cameras.push_back(this);
}

} // namespace kite

// kite::Scene: the root of a tree that the director runs. The director hands
// the running scene to render() once per frame; the scene visits itself once
// per camera with that camera's view-projection as the projection.
//
// Ownership: a scene creates a default camera, holds it as a child and keeps
// one reference of its own, so the camera stays valid for the scene's life
// even after it is removed from the tree. The camera list does not retain: a camera is in it only while
// it is running under this scene. The scene retains the listener through which
// it rebuilds its default camera when the director's projection changes, from
// construction to destruction. create() returns an autoreleased scene; the
// director retains the scene it runs.
//
// Scenes carry no physics world in this system: the physics entry points do
// nothing.
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "2d/Node.h"

namespace kite {

class Camera;
class EventCustom;
class EventDispatcher;
class EventListenerCustom;
class Renderer;

class Scene : public Node {
public:
    // A new autoreleased, initialised scene (null when allocation fails).
    static Scene* create();

    // Anchor (0.5, 0.5) ignored for the position, a default camera as child,
    // and the projection listener.
    Scene();
    ~Scene() override;

    // "<Scene | tag = %d>".
    std::string getDescription() const override;
    // Content size = the director's window size. Returns true.
    bool init() override;

    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void update(float delta) override;

    // Visits the tree once per camera in the camera list; the default camera
    // (flag 1; the last one when several) goes last. Nothing while no camera
    // has joined (the scene is not running).
    virtual void render(Renderer* renderer);

    // Cameras that joined this scene, in the order they entered.
    const std::vector<Camera*>& getCameras() const { return _cameras; }
    // The camera the constructor created (retained; a child unless removed).
    Camera* getDefaultCamera() const { return _defaultCamera; }

    // Rebuilds the default camera from the director's projection setting.
    void onProjectionChanged(EventCustom* event);

    // No physics world exists: nothing happens.
    void addChildToPhysicsWorld(Node* child);

private:
    friend class Camera;  // joins and leaves _cameras

    std::vector<Camera*> _cameras;
    // Retained: the projection listener rebuilds it whether or not it is
    // still a child.
    Camera* _defaultCamera = nullptr;
    EventListenerCustom* _projectionListener = nullptr;
    // The dispatcher the listener was registered with (retained), so that it
    // is removed from the same one even if the node's dispatcher is replaced.
    EventDispatcher* _projectionDispatcher = nullptr;
};

} // namespace kite

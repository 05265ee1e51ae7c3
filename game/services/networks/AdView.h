// Banner views and the root view they are added to, as records: nothing is
// drawn. A view keeps its frame and centre (points, y down, as the phone
// lays out views), whether it is hidden, the parent it was added to, and
// its latest animated move (name, from, to, seconds).
//
// Ownership: a parent holds plain pointers to its subviews; a view leaves its
// parent when it is removed or destroyed, so the parent never holds a dead
// view. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "base/math/Geometry.h"
#include "base/math/Vec2.h"

namespace adnet {

class AdView;

// The view banners are placed in (the root view controller's view).
class AdViewParent {
public:
    ~AdViewParent();
    void AddSubview(AdView* view);
    const std::vector<AdView*>& Subviews() const { return m_subviews; }
    void SetFrame(const kite::Rect& frame) { m_frame = frame; }
    const kite::Rect& Frame() const { return m_frame; }

private:
    friend class AdView;
    void Forget(AdView* view);

    std::vector<AdView*> m_subviews;
    kite::Rect m_frame;
};

class AdView {
public:
    struct Slide {
        std::string name;
        kite::Vec2 from;
        kite::Vec2 to;
        double seconds = 0.0;
    };

    explicit AdView(std::string kind) : m_kind(std::move(kind)) {}
    virtual ~AdView() { removeFromSuperview(); }
    AdView(const AdView&) = delete;
    AdView& operator=(const AdView&) = delete;

    // What kind of view it is ("Banrix banner").
    const std::string& kind() const { return m_kind; }

    void setFrame(const kite::Rect& frame) { m_frame = frame; }
    const kite::Rect& frame() const { return m_frame; }
    // The frame's middle; setting it moves the frame.
    kite::Vec2 center() const;
    void setCenter(const kite::Vec2& center);
    void setHidden(bool hidden) { m_hidden = hidden; }
    bool isHidden() const { return m_hidden; }
    AdViewParent* superview() const { return m_parent; }
    void removeFromSuperview();

    // Moves the centre from `from` to `to` over `seconds`. The record keeps
    // the move; the centre takes its final value at once, as the phone's
    // model values do.
    void animateCenter(const std::string& name, const kite::Vec2& from, const kite::Vec2& to, double seconds);
    const std::vector<Slide>& slides() const { return m_slides; }

private:
    friend class AdViewParent;

    std::string m_kind;
    kite::Rect m_frame;
    bool m_hidden = false;
    AdViewParent* m_parent = nullptr;
    std::vector<Slide> m_slides;
};

} // namespace adnet

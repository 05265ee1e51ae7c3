/*
 * Keeps the parent and child links consistent from both sides. AddSubview first detaches a view
 * from any earlier parent; removeFromSuperview and the view's destructor take the view out of its
 * parent's list; and the parent's destructor clears its children's back-pointers. Centre and frame
 * are plain arithmetic on the stored frame.
 */
#include "services/networks/AdView.h"

#include <algorithm>

namespace adnet {

AdViewParent::~AdViewParent() {
    // Clearing back-pointers means a view that outlives its parent never calls Forget on a
    // destroyed parent.
    for (AdView* view : m_subviews) view->m_parent = nullptr;
}

void AdViewParent::AddSubview(AdView* view) {
    if (view == nullptr) return;
    // Adding a view to the parent it already has does nothing, so the list holds each view once.
    if (view->m_parent == this) return;
    view->removeFromSuperview();
    m_subviews.push_back(view);
    view->m_parent = this;
}

void AdViewParent::Forget(AdView* view) {
    // Erase-remove drops every entry of the view.
    m_subviews.erase(std::remove(m_subviews.begin(), m_subviews.end(), view), m_subviews.end());
}

kite::Vec2 AdView::center() const {
    return kite::Vec2(m_frame.origin.x + m_frame.size.width / 2, m_frame.origin.y + m_frame.size.height / 2);
}

// The size is kept and only the origin moves; for example, a 320x50 frame centred on (160, 25)
// gets the origin (0, 0).
void AdView::setCenter(const kite::Vec2& center) {
    m_frame.origin.x = center.x - m_frame.size.width / 2;
    m_frame.origin.y = center.y - m_frame.size.height / 2;
}

void AdView::removeFromSuperview() {
    if (m_parent == nullptr) return;
    m_parent->Forget(this);
    m_parent = nullptr;
}

void AdView::animateCenter(const std::string& name, const kite::Vec2& from, const kite::Vec2& to, double seconds) {
    // Each call appends a move, so every earlier move stays in slides().
    m_slides.push_back(Slide{name, from, to, seconds});
    setCenter(to);
}

} // namespace adnet

/*
 * Insets view rectangles and detaches a view from its host, which also happens when the view is
 * destroyed.
 */
#include "platform/device/NativeView.h"

#include <algorithm>

namespace kite {
namespace device {

ViewRect ViewRect::insetBy(float d) const {
    const float w = std::max(0.0f, width - 2.0f * d);
    const float h = std::max(0.0f, height - 2.0f * d);
    return ViewRect(x + d, y + d, w, h);
}

NativeView::~NativeView() { removeFromSuperview(); }

void NativeView::removeFromSuperview() {
    if (_superview == nullptr) return;
    NativeViewHost* host = _superview;
    // Cleared before the host is told, so a re-entrant removal returns early.
    _superview = nullptr;
    host->removeSubview(this);
}

} // namespace device
} // namespace kite

// Device class, design size, scale factors, margins and the node hit test.
// Every quotient is taken in single precision, in the order written, because
// layouts were tuned to those exact values.
#include "shell/GameManagerBase.h"

#include "2d/Node.h"
#include "base/Director.h"
#include "platform/Application.h"
#include "platform/GLView.h"
#include "shell/AppConfig.h"

namespace {

// 4/3 as the single-precision constant the layouts were made with.
constexpr float kFourThirds = 1.3333334f;

} // namespace

// Returns -1 when there is no application object; -1 matches none of the kPlatform constants, so
// every platform test below is then false.
int GameManagerBase::GetPlatform() {
    kite::Application* app = kite::Application::getInstance();
    if (app == nullptr) return -1;
    return static_cast<int>(app->getTargetPlatform());
}

// Width and height are 0 when the director has no GL view.
float GameManagerBase::GetFrameWidth() {
    kite::GLView* view = kite::Director::getInstance()->getOpenGLView();
    return view != nullptr ? view->getFrameSize().width : 0.0f;
}

float GameManagerBase::GetFrameHeight() {
    kite::GLView* view = kite::Director::getInstance()->getOpenGLView();
    return view != nullptr ? view->getFrameSize().height : 0.0f;
}

bool GameManagerBase::IsDesktopPlatform() {
    int p = GetPlatform();
    return p == kPlatformWindows || p == kPlatformLinux || p == kPlatformMac;
}

// Before Init has set its flags, only desktop platforms count as big. After Init, a phone counts
// only if it was flagged large, and a tablet only if it was flagged high resolution.
bool GameManagerBase::IsBigScreen() {
    int p = GetPlatform();
    return IsDesktopPlatform() || (p == kPlatformPhone && m_largePhone) ||
           (p == kPlatformTablet && m_highResolution);
}

// Init classifies phones and tablets by exact frame sizes, sets up cross-promotion if the config
// enables it, then starts the platform services. Example: a portrait phone at 640x1136 has long
// side 1136 and short side 640, so both m_tallPhone and m_highResolution are set.
void GameManagerBase::Init() {
    // Flags are only ever set: a later call never clears one.
    const float w = GetFrameWidth();
    const float h = GetFrameHeight();
    const bool portrait = IsPortrait();
    // The long side along the width in landscape, along the height in portrait.
    const float longSide = portrait ? h : w;
    const float shortSide = portrait ? w : h;
    switch (GetPlatform()) {
    case kPlatformPhone:
        // These are exact float comparisons: a frame of 1135 or 1137 is not marked tall.
        if (longSide == 1136.0f) m_tallPhone = true;
        if (shortSide == 640.0f) m_highResolution = true;
        // Example: a 1242x2208 portrait phone has short side 1242, so it is flagged both large and
        // high resolution, and IsBigScreen then holds for it.
        if (shortSide >= 1242.0f) {
            m_largePhone = true;
            m_highResolution = true;
        }
        break;
    case kPlatformTablet:
        if (shortSide == 1536.0f || shortSide == 2048.0f) m_highResolution = true;
        break;
    default:
        break;
    }
    if (AppConfig::GetInstance()->IsCrossPromotionEnabled()) SetCrossPromotionLayer(CreateCrossPromotionLayer());
    StartPlatformServices();
}

// Resets the scale to 1, then raises it to 2 only for orientation 0 or 1 on a tablet or phone,
// when the frame height is strictly above the threshold. Example: a phone in orientation 1 that is
// 640 high gives 2 (640 > 480), and one that is 480 high keeps 1.
void GameManagerBase::UpdateResourceScale() {
    m_resourceScale = 1.0f;
    float threshold = 0.0f;
    const int p = GetPlatform();
    if (m_orientation == 0 || m_orientation == 1) {
        if (p == kPlatformTablet) threshold = m_orientation == 0 ? 768.0f : 1024.0f;
        if (p == kPlatformPhone) threshold = m_orientation == 0 ? 320.0f : 480.0f;
    }
    if (threshold > 0.0f && GetFrameHeight() > threshold) m_resourceScale = 2.0f;
}

float GameManagerBase::GetResourceScale() { return m_resourceScale; }

// ---- the design table ----

float GameManagerBase::GetMode3DesignWidth() {
    // Mode 3 fixes the short side at 768 and stretches the long side by the frame's aspect.
    // Example: a 1136x640 landscape frame gives 768 * 1.775 = 1363.2.
    const float w = GetFrameWidth(), h = GetFrameHeight();
    return IsPortrait() ? 768.0f : 768.0f * (w / h);
}

float GameManagerBase::GetMode3DesignHeight() {
    const float w = GetFrameWidth(), h = GetFrameHeight();
    if (!IsPortrait()) return 768.0f;
    // On a desktop window with a fixed aspect, a portrait layout is 768 * 4/3 = 1024 high,
    // whatever the frame's shape.
    if (IsDesktopPlatform() && kFixedAspectWindow) return 768.0f * kFourThirds;
    return 768.0f * (h / w);
}

// The scale maps the 768 side onto the frame. Example: landscape with h = 640 gives 0.8333; the
// fixed desktop case divides by 1024 to match the design height above.
float GameManagerBase::GetMode3Scale() {
    const float w = GetFrameWidth(), h = GetFrameHeight();
    if (!IsPortrait()) return h / 768.0f;
    if (IsDesktopPlatform() && kFixedAspectWindow) return h / 1024.0f;
    return w / 768.0f;
}

float GameManagerBase::GetMode4DesignWidth() {
    const float w = GetFrameWidth(), h = GetFrameHeight();
    // Mode 4 is mode 3 with the base doubled to 1536 on big screens; 2048 below is 1536 * 4/3.
    const float b = IsBigScreen() ? 1536.0f : 768.0f;
    return IsPortrait() ? b : b * (w / h);
}

float GameManagerBase::GetMode4DesignHeight() {
    const float w = GetFrameWidth(), h = GetFrameHeight();
    const float b = IsBigScreen() ? 1536.0f : 768.0f;
    if (!IsPortrait()) return b;
    if (IsDesktopPlatform() && kFixedAspectWindow) return b * kFourThirds;
    return b * (h / w);
}

float GameManagerBase::GetMode4Scale() {
    const float w = GetFrameWidth(), h = GetFrameHeight();
    const float b = IsBigScreen() ? 1536.0f : 768.0f;
    if (!IsPortrait()) return h / b;
    if (IsDesktopPlatform() && kFixedAspectWindow) return h / 2048.0f;
    return w / b;
}

// Width and height call each other only in opposite orientations (width in landscape, height in
// portrait), so the recursion stops after one step. Platforms numbered from kPlatformPhone upward
// use the raw frame width.
float GameManagerBase::GetModeOtherDesignWidth() {
    const float w = GetFrameWidth(), h = GetFrameHeight();
    const int p = GetPlatform();
    if (p >= kPlatformPhone) return w;
    if (!IsPortrait()) return GetModeOtherDesignHeight() * (w / h);
    if (IsDesktopPlatform()) return 1536.0f;
    if (p == kPlatformAndroid) return 768.0f;
    // No platform row applies (no application object): the frame itself.
    return w;
}

float GameManagerBase::GetModeOtherDesignHeight() {
    const float w = GetFrameWidth(), h = GetFrameHeight();
    if (IsPortrait()) return GetModeOtherDesignWidth() * (h / w);
    if (IsDesktopPlatform()) return 1536.0f;
    if (GetPlatform() == kPlatformAndroid) return 768.0f;
    return h;
}

// Desktop and Android divide the frame's short side by their fixed design side. Other platforms
// use the frame as their design, so their scale is 1.
float GameManagerBase::GetModeOtherScale() {
    const float w = GetFrameWidth(), h = GetFrameHeight();
    const float side = IsPortrait() ? w : h;
    if (IsDesktopPlatform()) return side / 1536.0f;
    if (GetPlatform() == kPlatformAndroid) return side / 768.0f;
    return 1.0f;
}

// Any m_designMode other than 3 or 4 falls through to the ModeOther row; the same dispatch holds
// for height and scale.
float GameManagerBase::GetDesignWidth() {
    if (m_designMode == 4) return GetMode4DesignWidth();
    if (m_designMode == 3) return GetMode3DesignWidth();
    return GetModeOtherDesignWidth();
}

float GameManagerBase::GetDesignHeight() {
    if (m_designMode == 4) return GetMode4DesignHeight();
    if (m_designMode == 3) return GetMode3DesignHeight();
    return GetModeOtherDesignHeight();
}

float GameManagerBase::GetScale() {
    if (m_designMode == 4) return GetMode4Scale();
    if (m_designMode == 3) return GetMode3Scale();
    return GetModeOtherScale();
}

// ---- margins ----

float GameManagerBase::GetLeftMargin() {
    // Half of what is left over after a centred 4:3 area along the long side. Example: mode 3 at
    // 1136x640 gives (1363.2 - 768 * 1.3333334) / 2 = (1363.2 - 1024) / 2 = 169.6. A frame
    // narrower than 4:3 gives a negative value.
    const float longSide = IsPortrait() ? GetDesignHeight() : GetDesignWidth();
    const float shortSide = IsPortrait() ? GetDesignWidth() : GetDesignHeight();
    return (longSide - shortSide * kFourThirds) / 2.0f;
}

float GameManagerBase::GetRightEdge() {
    const float longSide = IsPortrait() ? GetDesignHeight() : GetDesignWidth();
    // The mirror of the left margin, measured from the origin along the long side.
    return longSide - GetLeftMargin();
}

float GameManagerBase::GetBottomMargin() {
    // This value is in frame pixels, not design units. Example: a 1000x1024 portrait desktop
    // window gives (1000 - 768) / 2 = 116.
    if (IsPortrait() && IsDesktopPlatform() && kFixedAspectWindow) {
        return (GetFrameWidth() - GetFrameHeight() * 0.75f) / 2.0f;
    }
    return 0.0f;
}

// ---- hit test ----

bool GameManagerBase::HitTestPoint(const kite::Vec2& point, kite::Node* node, int scaleMode, bool visibleOnly,
                                   bool relativeToParent) {
    // A null node, or a hidden node when visibleOnly is set, never hits.
    if (node == nullptr) return false;
    if (visibleOnly && !node->isVisible()) return false;
    float s = 1.0f;
    // An unknown scaleMode keeps s = 1, so the node is tested in unscaled units.
    switch (scaleMode) {
    case kScaleCurrent: s = GetScale(); break;
    case kScaleModeOther: s = GetModeOtherScale(); break;
    case kScaleMode3: s = GetMode3Scale(); break;
    case kScaleMode4: s = GetMode4Scale(); break;
    default: break;
    }
    const kite::Vec2& a = node->getAnchorPoint();
    const kite::Size& size = node->getContentSize();
    // The box size on screen is the content size times the node's own scale times the chosen
    // design scale.
    const float w = size.width * node->getScaleX() * s;
    const float h = size.height * node->getScaleY() * s;
    const kite::Vec2& pos = node->getPosition();
    float x, y;
    kite::Node* parent = node->getParent();
    // Only the parent's position is added, one level up; the parent's own scale and anchor are not
    // applied.
    if (relativeToParent && parent != nullptr) {
        x = s * (pos.x + parent->getPosition().x) - w * a.x;
        y = s * (pos.y + parent->getPosition().y) - h * a.y;
    } else {
        // Subtracting the anchor share gives the box's lower-left corner. Example: pos.x 100, s
        // 0.5, w 50, anchor 0.5 gives x = 50 - 25 = 25, so the box spans 25 to 75.
        x = s * pos.x - w * a.x;
        y = s * pos.y - h * a.y;
    }
    // Shifts the box by the pillarbox margin; GetBottomMargin is 0 unless the window has a fixed
    // aspect.
    if (IsPortrait() && IsDesktopPlatform()) x += GetBottomMargin();
    // All four edges are inclusive, so a point on the border counts as a hit.
    return x <= point.x && point.x <= x + w && y <= point.y && point.y <= y + h;
}

bool GameManagerBase::HitTest(kite::Vec2 point, kite::Node* node, int scaleMode, bool visibleOnly,
                              bool relativeToParent) {
    // Takes the point by value and forwards it with every flag unchanged.
    return HitTestPoint(point, node, scaleMode, visibleOnly, relativeToParent);
}

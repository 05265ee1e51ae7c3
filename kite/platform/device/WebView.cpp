/*
 * Records each call as a text line, with numbers formatted by %g, then forwards frame and
 * visibility changes to NativeView. The drive methods pass test-made events to the delegate.
 */
#include "platform/device/WebView.h"

#include <cstdio>

namespace kite {
namespace device {

namespace {
// %g drops trailing zeros: 100.0f becomes "100" and 0.5f becomes "0.5".
std::string number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(v));
    return buffer;
}
} // namespace

void WebView::setFrame(const ViewRect& frame) {
    record("setFrame " + number(frame.x) + " " + number(frame.y) + " " + number(frame.width) + " " +
           number(frame.height));
    // The base class is called after recording, so NativeView's own frame state is still updated.
    NativeView::setFrame(frame);
}

void WebView::setHidden(bool hidden) {
    record(std::string("setHidden ") + (hidden ? "1" : "0"));
    NativeView::setHidden(hidden);
}

void WebView::loadRequest(const std::string& url) { record("loadRequest " + url); }

void WebView::loadData(const std::string& bytes, const std::string& mimeType, const std::string& encoding,
                       const std::string& baseUrl) {
    // Only the byte count is recorded, not the bytes, e.g. "loadData text/html UTF-8 base 42
    // bytes".
    record("loadData " + mimeType + " " + encoding + " " + baseUrl + " " + std::to_string(bytes.size()) +
           " bytes");
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    record("loadHTMLString " + baseUrl + " " + html);
}

void WebView::stopLoading() { record("stopLoading"); }
void WebView::reload() { record("reload"); }
void WebView::goBack() { record("goBack"); }
void WebView::goForward() { record("goForward"); }

void WebView::setScalesPageToFit(bool scales) {
    record(std::string("setScalesPageToFit ") + (scales ? "1" : "0"));
}

std::string WebView::evaluateJavaScript(const std::string& script) {
    record("evaluateJavaScript " + script);
    return std::string();
}

bool WebView::canGoBack() {
    record("canGoBack");
    // The answer is whatever setHistoryForTesting set last, false by default.
    return _canGoBack;
}

bool WebView::canGoForward() {
    record("canGoForward");
    return _canGoForward;
}

bool WebView::driveRequest(const std::string& url, NavigationType type) {
    // With no delegate the request is allowed.
    return _delegate == nullptr || _delegate->shouldStartLoadWithRequest(this, url, type);
}

void WebView::driveFinishLoad(const std::string& url) {
    if (_delegate != nullptr) _delegate->didFinishLoad(this, url);
}

void WebView::driveFailLoad(const std::string& failingUrl) {
    if (_delegate != nullptr) _delegate->didFailLoad(this, failingUrl);
}

} // namespace device
} // namespace kite

/*
 * Owns a native web view made on demand and put over the GL surface, forwards load, navigation and
 * script calls to it, and as its delegate routes requests and load results to the public
 * callbacks. loadUrl, loadFile, evaluateJS and setFrameWithX make the view when it is missing; the
 * other methods do nothing until one of these or setupWebView has run. Each request's scheme is
 * first matched against the JavaScript interface scheme: a match goes to onJsCallback and is
 * refused, any other URL is put to shouldStartLoading.
 */
#include "platform/UIWebViewWrapper.h"

#include <cctype>
#include <new>

#include "base/Director.h"
#include "base/Log.h"
#include "platform/GLView.h"
#include "platform/KTEAGLView.h"

namespace kite {

UIWebViewWrapper* UIWebViewWrapper::webViewWrapper() {
    auto* wrapper = new (std::nothrow) UIWebViewWrapper();
    if (wrapper == nullptr) {
        log("UIWebViewWrapper: out of memory");
        return nullptr;
    }
    wrapper->autorelease();
    return wrapper;
}

UIWebViewWrapper::~UIWebViewWrapper() {
    // The delegate is cleared first, so no callback reaches the wrapper while it is torn down.
    if (_uiWebView) {
        _uiWebView->setDelegate(nullptr);
        _uiWebView->removeFromSuperview();
    }
    _jsScheme.clear();
}

void UIWebViewWrapper::setupWebView() {
    // The view and its delegate are set up once; later calls only put the view back on the
    // surface.
    if (!_uiWebView) {
        _uiWebView.reset(new (std::nothrow) device::WebView());
        // Callers check the view again after this, so a failed allocation makes each of them a
        // no-op.
        if (!_uiWebView) {
            log("UIWebViewWrapper: out of memory");
            return;
        }
        _uiWebView->setDelegate(this);
    }
    // When there is no GL view yet the view stays off the surface, and the next call here tries
    // again.
    if (_uiWebView->superview() == nullptr) {
        GLView* glview = Director::getInstance()->getOpenGLView();
        KTEAGLView* view = glview != nullptr ? glview->getEAGLView() : nullptr;
        if (view != nullptr) view->addSubview(_uiWebView.get());
    }
}

void UIWebViewWrapper::setVisible(bool visible) {
    if (_uiWebView) _uiWebView->setHidden(!visible);
}

void UIWebViewWrapper::setJavascriptInterfaceScheme(const std::string& scheme) { _jsScheme = scheme; }

void UIWebViewWrapper::loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                                const std::string& baseUrl) {
    // This and loadHTMLString never make the view, so content loaded before it exists is dropped.
    if (_uiWebView) _uiWebView->loadData(data, mimeType, encoding, baseUrl);
}

void UIWebViewWrapper::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    if (_uiWebView) _uiWebView->loadHTMLString(html, baseUrl);
}

void UIWebViewWrapper::loadUrl(const std::string& url) {
    if (!_uiWebView) setupWebView();
    if (_uiWebView) _uiWebView->loadRequest(url);
}

void UIWebViewWrapper::loadFile(const std::string& path) {
    if (!_uiWebView) setupWebView();
    if (_uiWebView) _uiWebView->loadRequest("file://" + path);
}

void UIWebViewWrapper::stopLoading() {
    if (_uiWebView) _uiWebView->stopLoading();
}

void UIWebViewWrapper::reload() {
    if (_uiWebView) _uiWebView->reload();
}

void UIWebViewWrapper::evaluateJS(const std::string& script) {
    if (!_uiWebView) setupWebView();
    if (_uiWebView) _uiWebView->evaluateJavaScript(script);
}

bool UIWebViewWrapper::canGoBack() { return _uiWebView && _uiWebView->canGoBack(); }

bool UIWebViewWrapper::canGoForward() { return _uiWebView && _uiWebView->canGoForward(); }

void UIWebViewWrapper::goBack() {
    if (_uiWebView) _uiWebView->goBack();
}

void UIWebViewWrapper::goForward() {
    if (_uiWebView) _uiWebView->goForward();
}

void UIWebViewWrapper::setScalesPageToFit(bool scales) {
    if (_uiWebView) _uiWebView->setScalesPageToFit(scales);
}

void UIWebViewWrapper::setFrameWithX(float x, float y, float width, float height) {
    if (!_uiWebView) setupWebView();
    if (!_uiWebView) return;
    const device::ViewRect frame(x, y, width, height);
    // Setting an equal frame is skipped, so repeated layout passes with the same rect do not touch
    // the native view.
    if (_uiWebView->frame() != frame) _uiWebView->setFrame(frame);
}

std::string UIWebViewWrapper::schemeOf(const std::string& url) {
    // A letter, then letters, digits, '+', '-' or '.', up to the ':'.
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return std::string();
    // Checked character by character up to the first colon: "myapp:call?x=1" gives "myapp", while
    // "my app:x" (a space) and "http//x" (no colon) give an empty scheme.
    for (size_t i = 1; i < url.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c == ':') return url.substr(0, i);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::string();
    }
    return std::string();
}

bool UIWebViewWrapper::shouldStartLoadWithRequest(device::WebView* /*view*/, const std::string& url,
                                                  device::NavigationType /*type*/) {
    // An empty interface scheme turns interception off; the match is exact, so "MyApp" never
    // matches "myapp".
    if (!_jsScheme.empty() && schemeOf(url) == _jsScheme) {
        // A call from the page's scripts: handled here, never navigated to.
        if (onJsCallback) {
            // Called through a copy, so the callback stays alive even when it reassigns
            // onJsCallback while running.
            const UrlCallback callback = onJsCallback;
            callback(url);
        }
        return false;
    }
    // An empty URL skips the question and is allowed to load.
    if (shouldStartLoading && !url.empty()) {
        const auto ask = shouldStartLoading;
        return ask(url);
    }
    return true;
}

void UIWebViewWrapper::didFinishLoad(device::WebView* /*view*/, const std::string& url) {
    if (didFinishLoading) {
        const UrlCallback callback = didFinishLoading;
        callback(url);
    }
}

void UIWebViewWrapper::didFailLoad(device::WebView* /*view*/, const std::string& failingUrl) {
    // A failure with an empty URL is not reported.
    if (didFailLoading && !failingUrl.empty()) {
        const UrlCallback callback = didFailLoading;
        callback(failingUrl);
    }
}

} // namespace kite

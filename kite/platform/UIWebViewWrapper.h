// The platform half of a web view node: a native web view put over the GL
// surface, and the delegate that turns its loading events into the node's
// callbacks. Requests whose URL scheme is the JavaScript interface scheme are
// calls from the page's scripts: they reach onJsCallback and never navigate.
//
// Ownership: reference counted (webViewWrapper returns it autoreleased); it
// owns its native web view, which it makes on first use and puts on the
// director's surface view; destruction takes it off again. The callbacks are
// copies, called on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/Ref.h"
#include "platform/device/WebView.h"

namespace kite {

class UIWebViewWrapper : public Ref, private device::WebViewDelegate {
public:
    using UrlCallback = std::function<void(const std::string& url)>;

    // A new autoreleased wrapper without a web view; null when memory runs out.
    static UIWebViewWrapper* webViewWrapper();
    ~UIWebViewWrapper() override;

    // Answers whether a URL may load (unset: every one may).
    std::function<bool(const std::string& url)> shouldStartLoading;
    UrlCallback didFinishLoading;
    UrlCallback didFailLoading;
    UrlCallback onJsCallback;

    // The native view, null until first needed.
    device::WebView* uiWebView() const { return _uiWebView.get(); }
    const std::string& jsScheme() const { return _jsScheme; }

    // Makes the web view on first use and puts it on the surface view when
    // it is on none.
    void setupWebView();
    void setVisible(bool visible);
    void setJavascriptInterfaceScheme(const std::string& scheme);
    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseUrl);
    void loadHTMLString(const std::string& html, const std::string& baseUrl);
    void loadUrl(const std::string& url);
    // A file URL of the path.
    void loadFile(const std::string& path);
    void stopLoading();
    void reload();
    void evaluateJS(const std::string& script);
    bool canGoBack();
    bool canGoForward();
    void goBack();
    void goForward();
    void setScalesPageToFit(bool scales);
    // Changes the frame (points of the surface view) only when it differs.
    void setFrameWithX(float x, float y, float width, float height);

    // The scheme of a URL ("http" of "http://..."), or empty when it has none.
    static std::string schemeOf(const std::string& url);

private:
    UIWebViewWrapper() = default;

    bool shouldStartLoadWithRequest(device::WebView* view, const std::string& url,
                                    device::NavigationType type) override;
    void didFinishLoad(device::WebView* view, const std::string& url) override;
    void didFailLoad(device::WebView* view, const std::string& failingUrl) override;

    std::unique_ptr<device::WebView> _uiWebView;
    std::string _jsScheme;
};

} // namespace kite

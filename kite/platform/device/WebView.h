// The device's web view: a recording stand-in for the phone's web view. It
// keeps every call made to it, in order, as a line of text; it fetches
// nothing, runs no script and opens no browser. Nothing loads, finishes or
// fails until a test drives it (driveRequest, driveFinishLoad,
// driveFailLoad), which reaches the delegate exactly as the real view would.
//
// Ownership: the delegate is not owned and must outlive its use (set it to
// null first). See NativeView for the view itself. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/device/NativeView.h"

namespace kite {
namespace device {

class WebView;

enum class NavigationType { LINK_CLICKED, FORM_SUBMITTED, BACK_FORWARD, RELOAD, FORM_RESUBMITTED, OTHER };

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Whether a request for `url` may load.
    virtual bool shouldStartLoadWithRequest(WebView* /*view*/, const std::string& /*url*/,
                                            NavigationType /*type*/) {
        return true;
    }
    virtual void didFinishLoad(WebView* /*view*/, const std::string& /*url*/) {}
    // `failingUrl` is empty when the error names no URL.
    virtual void didFailLoad(WebView* /*view*/, const std::string& /*failingUrl*/) {}
};

class WebView : public NativeView {
public:
    std::string kind() const override { return "web view"; }

    void setDelegate(WebViewDelegate* delegate) { _delegate = delegate; }
    WebViewDelegate* delegate() const { return _delegate; }

    // ---- recorded calls ----
    void setFrame(const ViewRect& frame) override;
    void setHidden(bool hidden) override;
    void loadRequest(const std::string& url);
    void loadData(const std::string& bytes, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseUrl);
    void loadHTMLString(const std::string& html, const std::string& baseUrl);
    void stopLoading();
    void reload();
    void goBack();
    void goForward();
    void setScalesPageToFit(bool scales);
    // Runs nothing; the answer is empty.
    std::string evaluateJavaScript(const std::string& script);
    bool canGoBack();
    bool canGoForward();

    // Every call, in order, e.g. "loadRequest http://example.org/".
    const std::vector<std::string>& calls() const { return _calls; }
    void clearCalls() { _calls.clear(); }

    // ---- driven by tests ----
    void setHistoryForTesting(bool canGoBack, bool canGoForward) {
        _canGoBack = canGoBack;
        _canGoForward = canGoForward;
    }
    // The page asks to load `url`: the delegate's answer (true without one).
    bool driveRequest(const std::string& url, NavigationType type = NavigationType::LINK_CLICKED);
    void driveFinishLoad(const std::string& url);
    void driveFailLoad(const std::string& failingUrl);

private:
    void record(const std::string& line) { _calls.push_back(line); }

    WebViewDelegate* _delegate = nullptr;
    std::vector<std::string> _calls;
    bool _canGoBack = false;
    bool _canGoForward = false;
};

} // namespace device
} // namespace kite

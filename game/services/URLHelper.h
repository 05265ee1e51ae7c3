// URLHelper: opens web and store pages through the application object,
// which on this device records the URL and opens nothing.
//
// Store pages are links of the format of the system version: from 7 on the
// application-page link, below 7 the older store page. The store's host and
// the maker's page are placeholders of this build.
//
// One process-wide instance without state, made on first use; constructing
// a second stops the program. Main thread only.
#pragma once

#include <string>

class URLHelper {
public:
    static URLHelper* GetInstance();

    // Hands the URL to the running application object; false when there is
    // none or it did not open the URL.
    bool OpenURL(const char* url);
    // The store page of the application with this store id.
    bool OpenAppStorePage(const char* storeId);
    // The maker's page on the store.
    bool OpenMakerPage();

    // The store link for an id on a system version (what OpenAppStorePage
    // opens); empty when the id does not fit the link's buffer.
    static std::string StorePageURL(const char* storeId, float systemVersion);

    URLHelper(const URLHelper&) = delete;
    URLHelper& operator=(const URLHelper&) = delete;

private:
    URLHelper();
};

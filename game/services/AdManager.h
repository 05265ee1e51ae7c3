// AdManager: the game's one entry point to advertising. The game manager,
// the common layer and the play layer ask it to start the networks, to
// load, show and measure banners, to load and show interstitials and to
// check for and show rewarded videos. It forwards to the interstitial
// mediation (AdInterstitial) and the banner mediation (AdBanner) and talks
// to the rewarded-video clients itself. Results never come back through it:
// the clients call the root view controller or the mediation classes, which
// call the game manager's hooks.
//
// The banner, interstitial and extra-interstitial operations do not look at
// the configuration's switches (the game checks them first);
// IsRewardedVideoAvailable does, ShowRewardedVideo does not.
//
// One process-wide instance, made by the first GetInstance() and never
// destroyed in the game; constructing a second stops the program.
// ResetForTesting destroys it together with the two mediation instances.
// Main thread only.
#pragma once

class AdManager {
public:
    // The location Pactwave ads are always addressed at.
    static const char* const kPactwaveLocation;

    static AdManager* GetInstance();
    // Tests only: destroys the instance and the shared AdInterstitial and
    // AdBanner (their timers stop, their ads are let go).
    static void ResetForTesting();

    // Starts the Sesmark session when some switched-on order names it, and the
    // Medlor interstitial client when the interstitial order names it (exact
    // spelling in both cases). Call once.
    void Init();

    bool IsBannerShowing();
    void LoadBanner();
    void UnloadBanner();
    // Points; 0 while the banner switch is off.
    int GetBannerHeight();

    void LoadInterstitial();
    void ShowInterstitial();
    bool IsInterstitialSupported() const { return true; }
    bool IsInterstitialReady();
    void LoadExtraInterstitial();

    bool IsRewardedVideoSupported() const { return true; }
    // False with the rewarded-video switch off; otherwise whether Forgeplay,
    // Pactwave, Zonara, Storvid or Medlor (this order, whatever the
    // configured one) can play a video now.
    bool IsRewardedVideoAvailable();
    // Shows the first video of that order; nothing when none can play.
    void ShowRewardedVideo();

    // Set once the Sesmark network reports its session started; the mediation
    // classes ask no Sesmark ad before.
    bool IsSessionStarted() const { return m_sessionStarted; }

    AdManager(const AdManager&) = delete;
    AdManager& operator=(const AdManager&) = delete;

private:
    AdManager();
    ~AdManager();

    bool m_sessionStarted = false;
};

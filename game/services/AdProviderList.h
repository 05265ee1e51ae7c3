// Provider codes of the two mediation classes and the parsing of the
// configuration's provider orders into lists of codes.
#pragma once

#include <string>
#include <utility>
#include <vector>

enum AdProviderCode {
    kAdProviderIAd = 0,
    kAdProviderBanrix = 1,
    kAdProviderSesmark = 2,
    kAdProviderPactwave = 3,
    kAdProviderMedlor = 4,
    kAdProviderExtrel = 5,
};

// Token (upper case) and code of each provider a list accepts.
using AdProviderTokens = std::vector<std::pair<std::string, int>>;

// IAD, BANRIX, SESMARK, PACTWAVE, MEDLOR.
const AdProviderTokens& InterstitialProviderTokens();
// IAD, BANRIX, SESMARK, EXTREL.
const AdProviderTokens& BannerProviderTokens();

// Splits the order at ",", trims spaces, tabs and line breaks from each
// piece, converts it to upper case and appends the code of a known token;
// unknown and empty pieces are skipped, duplicates kept.
std::vector<int> ParseAdProviderOrder(const std::string& order, const AdProviderTokens& tokens);

// The network's name for log lines ("Banrix"), "unknown" for other codes.
const char* AdProviderName(int code);

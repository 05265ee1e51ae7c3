/*
 * Turns the configuration's comma-separated provider orders into lists of provider codes, looking
 * each trimmed, upper-cased piece up in a token table, and names codes for log lines. The
 * interstitial table lacks EXTREL and the banner table lacks PACTWAVE and MEDLOR, so one order
 * string can yield different lists for the two mediation classes.
 */
#include "services/AdProviderList.h"

#include <cctype>

const AdProviderTokens& InterstitialProviderTokens() {
    // Built once on first call and shared by every later caller.
    static const AdProviderTokens tokens{{"IAD", kAdProviderIAd},
                                         {"BANRIX", kAdProviderBanrix},
                                         {"SESMARK", kAdProviderSesmark},
                                         {"PACTWAVE", kAdProviderPactwave},
                                         {"MEDLOR", kAdProviderMedlor}};
    return tokens;
}

const AdProviderTokens& BannerProviderTokens() {
    static const AdProviderTokens tokens{{"IAD", kAdProviderIAd},
                                         {"BANRIX", kAdProviderBanrix},
                                         {"SESMARK", kAdProviderSesmark},
                                         {"EXTREL", kAdProviderExtrel}};
    return tokens;
}

namespace {

// The same characters isspace accepts in the C locale, without depending on the current locale.
bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string normalise(const std::string& piece) {
    size_t begin = 0;
    size_t end = piece.size();
    while (begin < end && isTrimmed(piece[begin])) ++begin;
    while (end > begin && isTrimmed(piece[end - 1])) --end;
    std::string token = piece.substr(begin, end - begin);
    // The cast to unsigned char keeps negative char values away from toupper, where they are
    // undefined.
    for (char& c : token) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return token;
}

} // namespace

std::vector<int> ParseAdProviderOrder(const std::string& order, const AdProviderTokens& tokens) {
    std::vector<int> codes;
    size_t start = 0;
    for (;;) {
        // Example with the interstitial table: " iad , Foo,,banrix,IAD" splits into " iad ", "
        // Foo", "", "banrix", "IAD" and yields codes 0, 1, 0; an empty order gives one empty piece
        // and no codes.
        size_t comma = order.find(',', start);
        const std::string token =
            normalise(order.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        for (const auto& known : tokens) {
            if (known.first == token) {
                codes.push_back(known.second);
                break;
            }
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return codes;
}

const char* AdProviderName(int code) {
    switch (code) {
    // The log name differs from the "IAD" token the orders use.
    case kAdProviderIAd: return "Platform ads";
    case kAdProviderBanrix: return "Banrix";
    case kAdProviderSesmark: return "Sesmark";
    case kAdProviderPactwave: return "Pactwave";
    case kAdProviderMedlor: return "Medlor";
    case kAdProviderExtrel: return "Extrel";
    default: return "unknown";
    }
}

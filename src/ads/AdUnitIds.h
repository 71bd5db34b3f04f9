#pragma once
// The ad network's unit ids per platform and the test flag: settings of the build. A build
// passes its own with compile definitions (CMake cache variables of the same names); these
// are the defaults. In test mode (the default) the network's published sample ids are used
// on every platform, so no build shows real ads by accident.
#ifndef SOLITAIRE_AD_TEST_MODE
#define SOLITAIRE_AD_TEST_MODE 1
#endif
#ifndef SOLITAIRE_ADMOB_IOS_BANNER_ID
#define SOLITAIRE_ADMOB_IOS_BANNER_ID ""
#endif
#ifndef SOLITAIRE_ADMOB_IOS_INTERSTITIAL_ID
#define SOLITAIRE_ADMOB_IOS_INTERSTITIAL_ID ""
#endif
#ifndef SOLITAIRE_ADMOB_ANDROID_BANNER_ID
#define SOLITAIRE_ADMOB_ANDROID_BANNER_ID ""
#endif
#ifndef SOLITAIRE_ADMOB_ANDROID_INTERSTITIAL_ID
#define SOLITAIRE_ADMOB_ANDROID_INTERSTITIAL_ID ""
#endif

namespace ads {

inline constexpr bool kTestMode = SOLITAIRE_AD_TEST_MODE != 0;
inline constexpr const char* kIosBannerId = SOLITAIRE_ADMOB_IOS_BANNER_ID;
inline constexpr const char* kIosInterstitialId = SOLITAIRE_ADMOB_IOS_INTERSTITIAL_ID;
inline constexpr const char* kAndroidBannerId = SOLITAIRE_ADMOB_ANDROID_BANNER_ID;
inline constexpr const char* kAndroidInterstitialId = SOLITAIRE_ADMOB_ANDROID_INTERSTITIAL_ID;

// The network's sample units, which always answer with test ads.
inline constexpr const char* kSampleBannerId = "ca-app-pub-3940256099942544/2934735716";
inline constexpr const char* kSampleInterstitialId = "ca-app-pub-3940256099942544/4411468910";

}  // namespace ads

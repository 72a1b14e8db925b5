#pragma once
// ShareButtons: which share buttons the main menu and the world map show. Both descriptions hold all
// three; the game's language picks the networks its players share on: Weibo in Chinese, Facebook and
// Twitter in the other languages.

#include <array>

class ShareButtons {
public:
    static constexpr const char* kWeibo = "btn_share_sina";
    static constexpr std::array<const char*, 2> kWorld = {"btn_share_facebook", "btn_share_twitter"};

    struct Shown {
        const char* name;
        bool visible;
    };
    // Each of the three buttons with whether the game's language shows it.
    static std::array<Shown, 3> forLanguage();
};

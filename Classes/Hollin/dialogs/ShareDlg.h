#pragma once
// ShareDlg: the share dialog ("logo/share.TMD"): the share text of the moment in "share_info" and one
// login button per service ("btn_share_facebook", "btn_share_twitter", "btn_share_sina"), disabled
// with its "<type name>_logined" mark while that service is logged in, else enabled with its
// "<type name>_unlogin" mark. While it lives it is the share manager's delegate; a post's outcome
// shows one message per 3 s. create() returns the dialog autoreleased; the caller adds it to the
// running scene.

#include "dialogs/CommonTMDDlg.h"
#include "online/ShareManager.h"

#include <map>
#include <string>

namespace GK {
class Object;
} // namespace GK

class ShareDlg : public CommonTMDDlg, public IShareDelegate {
public:
    // The texts the dialog draws its share text from, and its title and outcome texts (a post's outcome
    // says the same wherever the share started: the battle's share delegate shows these too).
    static constexpr unsigned kFirstShareText = 10000;
    static constexpr unsigned kLastShareText = 10020;
    static constexpr unsigned kTitleText = 10040;
    static constexpr unsigned kSucceededText = 10041;
    static constexpr unsigned kFailedText = 10042;
    static constexpr int kPictureCount = 3;
    // The outcome messages, as children of the dialog.
    static constexpr int kSucceededTag = 10000;
    static constexpr int kFailedTag = 10001;
    static constexpr float kMessageSeconds = 3.0f;
    // The deployment settings of the promotional picture's and the dialog link's web addresses.
    static constexpr const char* kPromoImageSetting = "share_promo_image_url";
    static constexpr const char* kLinkSetting = "share_dialog_url";

    // A CommonTMDDlg of `path` whose content map is `content` ("content" is the share text); null when
    // it cannot be made.
    static ShareDlg* create(const std::string& path, const ShareContent& content, int buttonMask, bool pauseDirector,
                            bool closeOnTouch);
    ~ShareDlg() override;

    // Fills `content` for the dialog: title, the next share text (10000..10020 from a random start, in
    // turn), the next picture "share/0.png" .. "share/2.png" in turn, the picture's and the link's web
    // addresses.
    static void buildShareContent(ShareContent& content);
    // A number in 0..bound-1 from the share texts' own generator, seeded once: the game's generator,
    // which combat and tests seed, is never touched here.
    static int drawShareNumber(int bound);
    // Forgets where the share texts and pictures stand and reseeds their generator with `seed`, for a
    // test's next case.
    static void resetShareTexts(unsigned seed);

    bool onInitDialog() override;
    // Each service button's state from the manager's login state.
    void updateButtons();
    // A new share text in the dialog.
    void refreshContent();

    void onLoginSucceeded(int type) override;
    void onLogout(int type) override;
    void onLoginCancelled(int) override {}
    void onTokenExpired(int) override {}
    void onShareBegin(int) override {}
    // Logs the outcome; shows its message (text 10041 or 10042) unless one was shown in the last 3 s; a
    // success refreshes the share text.
    void onShareResult(int type, int result, const std::string& message) override;

    // The button of `type` (1, 10, 11); null when the description has none.
    GK::Object* getButton(int type) const;
    const ShareContent& getShareContent() const { return m_shareContent; }

private:
    ShareDlg() = default;
    void showOutcome(bool succeeded);
    void clearSucceeded(float);
    void clearFailed(float);

    std::map<int, GK::Object*> m_buttons;
    ShareContent m_shareContent;
    bool m_succeededShown = false;
    bool m_failedShown = false;
};
